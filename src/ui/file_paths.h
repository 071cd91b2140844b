// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paths between Qt's texts and the file system's own names: on Windows the
// wide names, elsewhere the local 8-bit names Qt decodes.

#include <QFile>
#include <QString>
#include <filesystem>

namespace dozor {

inline std::filesystem::path ToPath(const QString& path) {
#ifdef _WIN32
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
  return QString::fromStdWString(path.wstring());
#else
  return QFile::decodeName(path.string().c_str());
#endif
}

}  // namespace dozor
