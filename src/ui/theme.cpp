// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStyle>
#include <QStyleFactory>
#include <algorithm>
#include <cmath>
#include <utility>

#ifdef _WIN32
#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <string_view>

#include "base/win32.h"
#endif

namespace dozor {
namespace {

// A channel of a colour in linear light, as WCAG counts it.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * Linear(rgb.red()) + 0.7152 * Linear(rgb.green()) + 0.0722 * Linear(rgb.blue());
}

#ifdef _WIN32
constexpr const char* kPersonalizeKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// The style and palette of the system, and dark over Fusion when the user's
// app theme asks for it.
class TWindowsTheme : public QAbstractNativeEventFilter {
 public:
  explicit TWindowsTheme(QApplication& app) : app_(&app), lightStyle_(app.style()->name()) { Apply(); }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "windows_generic_MSG") return false;
    const auto* msg = static_cast<const MSG*>(message);
    // Windows tells every top-level window when the app theme changed.
    if (msg->message == WM_SETTINGCHANGE && msg->lParam != 0 &&
        std::wstring_view(reinterpret_cast<const wchar_t*>(msg->lParam)) == L"ImmersiveColorSet") {
      QTimer::singleShot(0, app_, [this] { Apply(); });
    }
    return false;
  }

 private:
  void Apply() {
    if (app_.isNull()) return;
    const bool dark =
        AppsThemeIsDark(QSettings(QString::fromLatin1(kPersonalizeKey), QSettings::NativeFormat).value("AppsUseLightTheme"));
    if (dark == dark_) return;
    dark_ = dark;
    if (dark) {
      QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
      QApplication::setPalette(DarkPalette());
    } else {
      QApplication::setStyle(QStyleFactory::create(lightStyle_));
      QApplication::setPalette(QApplication::style()->standardPalette());
    }
  }

  QPointer<QApplication> app_;
  QString lightStyle_;
  bool dark_ = false;
};
#endif

// Qt tells the application object of a new application palette (a window
// that is not shown is not told).
class TPaletteWatch : public QObject {
 public:
  TPaletteWatch(QObject* owner, std::function<void()> changed) : QObject(owner), changed_(std::move(changed)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange) changed_();
    return false;
  }

 private:
  std::function<void()> changed_;
};

}  // namespace

void WhenPaletteChanges(QObject* owner, std::function<void()> changed) { new TPaletteWatch(owner, std::move(changed)); }

bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QPalette DarkPalette() {
  QPalette p;
  const QColor window(0x2D, 0x2D, 0x2D);
  const QColor text(0xE6, 0xE6, 0xE6);
  const QColor disabled(0x80, 0x80, 0x80);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
  p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
  p.setColor(QPalette::ToolTipBase, QColor(0x3C, 0x3C, 0x3C));
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, QColor(0xFF, 0x80, 0x80));
  p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
  p.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
  p.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
  p.setColor(QPalette::Dark, QColor(0x20, 0x20, 0x20));
  p.setColor(QPalette::Shadow, QColor(0x10, 0x10, 0x10));
  p.setColor(QPalette::Highlight, QColor(0x2F, 0x65, 0xCA));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(0x6A, 0xB0, 0xFF));
  p.setColor(QPalette::LinkVisited, QColor(0xB0, 0x8A, 0xFF));
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, disabled);
  }
  p.setColor(QPalette::Disabled, QPalette::Base, window);
  return p;
}

QColor MarkColor(const QPalette& palette) {
  return IsDarkPalette(palette) ? QColor(0x7D, 0x34, 0x32) : QColor(0xF8, 0xA7, 0xA5);
}

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool AppsThemeIsDark(const QVariant& appsUseLightTheme) {
  bool number = false;
  const int value = appsUseLightTheme.toInt(&number);
  return appsUseLightTheme.isValid() && number && value == 0;
}

void FollowSystemTheme(QApplication& app) {
#ifdef _WIN32
  // Lives as long as the application, which it is a filter of.
  static std::unique_ptr<TWindowsTheme> theme;
  theme = std::make_unique<TWindowsTheme>(app);
  app.installNativeEventFilter(theme.get());
#else
  (void)app;
#endif
}

}  // namespace dozor
