<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>AsideWork</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Save changes to %1?</source>
        <extracomment>%1 is the loaded file&apos;s name</extracomment>
        <translation>Сохранить изменения в %1?</translation>
    </message>
    <message>
        <source>*.obj (*.obj)</source>
        <extracomment>the filter of object files in the file dialogs; the pattern in parentheses stays</extracomment>
        <translation>Объектные файлы (*.obj)</translation>
    </message>
    <message>
        <source>*.* (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Settings files (*.ini)</source>
        <translation>Файлы настроек (*.ini)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Choose the game&apos;s folder</source>
        <translation>Выберите папку игры</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Загрузить настройки</translation>
    </message>
    <message>
        <source>Save settings as</source>
        <translation>Сохранить настройки как</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Не сохранять</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>ErrorTexts</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <extracomment>%1 is the file, %2 why it cannot be opened</extracomment>
        <translation>Не удаётся открыть «%1»: %2.</translation>
    </message>
    <message>
        <source>The settings of &quot;%1&quot; were not loaded: %2.</source>
        <extracomment>%1 is the settings file, %2 why it was not loaded</extracomment>
        <translation>Настройки из «%1» не загружены: %2.</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <extracomment>%1 is the system&apos;s reason or the reader&apos;s</extracomment>
        <translation>не удаётся прочитать файл (%1)</translation>
    </message>
    <message>
        <source>The settings were not loaded. %1</source>
        <extracomment>%1 is the error&apos;s own text, which names the settings file</extracomment>
        <translation>Настройки не загружены. %1</translation>
    </message>
    <message>
        <source>The settings of &quot;%1&quot; were not loaded. %2</source>
        <extracomment>%1 is the settings file, %2 the error&apos;s own text</extracomment>
        <translation>Настройки из «%1» не загружены. %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
</context>
<context>
    <name>FileErrors</name>
    <message>
        <source>it is larger than %1 bytes</source>
        <extracomment>%1 is the largest size the file may have, as 1,048,576</extracomment>
        <translation>он больше %1 байт</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;: %3.</source>
        <extracomment>%1 is what could not be done (&quot;Cannot replace file&quot;), %2 the file, %3 why</extracomment>
        <translation>%1 «%2»: %3.</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; is larger than %2 bytes.</source>
        <extracomment>%1 is the file, %2 the largest size it may have, as 1,048,576</extracomment>
        <translation>Файл «%1» больше %2 байт.</translation>
    </message>
    <message>
        <source>Cannot read folder</source>
        <translation>Не удаётся прочитать папку</translation>
    </message>
    <message>
        <source>Cannot read file</source>
        <translation>Не удаётся прочитать файл</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Не удаётся открыть файл</translation>
    </message>
    <message>
        <source>Cannot write file</source>
        <translation>Не удаётся записать файл</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Не удаётся создать файл</translation>
    </message>
    <message>
        <source>Cannot replace file</source>
        <translation>Не удаётся заменить файл</translation>
    </message>
    <message>
        <source>Cannot remove file</source>
        <translation>Не удаётся удалить файл</translation>
    </message>
    <message>
        <source>Cannot create folder</source>
        <translation>Не удаётся создать папку</translation>
    </message>
    <message>
        <source>Cannot lock folder</source>
        <translation>Не удаётся заблокировать папку</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>это папка</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>это устройство, а не обычный файл</translation>
    </message>
    <message>
        <source>it is a named pipe, not a regular file</source>
        <translation>это именованный канал, а не обычный файл</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>это сокет, а не обычный файл</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>это ссылка</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>его не существует</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>it is a link, which is not followed</source>
        <translation>это ссылка, а по ссылкам здесь не переходят</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>он изменился во время чтения</translation>
    </message>
    <message>
        <source>it is a link to no file, or to one that cannot be opened</source>
        <translation>это ссылка на несуществующий файл или на файл, который не открывается</translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation>это имя папки</translation>
    </message>
    <message>
        <source>it exists already</source>
        <translation>он уже существует</translation>
    </message>
    <message>
        <source>it is gone since it was read</source>
        <translation>он исчез после чтения</translation>
    </message>
    <message>
        <source>it changed since it was read</source>
        <translation>он изменился после чтения</translation>
    </message>
    <message>
        <source>it changed while it was opened</source>
        <translation>он изменился во время открытия</translation>
    </message>
    <message>
        <source>it is the running program</source>
        <translation>это запущенная программа</translation>
    </message>
    <message>
        <source>it is read-only for this user</source>
        <translation>он доступен этому пользователю только для чтения</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>он только для чтения</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>папки не существует</translation>
    </message>
    <message>
        <source>it is the name of a device</source>
        <translation>это имя устройства</translation>
    </message>
    <message>
        <source>it is in use by another program</source>
        <translation>он занят другой программой</translation>
    </message>
    <message>
        <source>it is in use by another dozor</source>
        <translation>он занят другим экземпляром dozor</translation>
    </message>
    <message>
        <source>it is not whole UTF-16 text</source>
        <translation>это неполный текст UTF-16</translation>
    </message>
    <message>
        <source>it holds a NUL byte, which is no INI text</source>
        <translation>в нём есть байт NUL, а в тексте INI его быть не может</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Type shield orbitallaser</source>
        <translation>Тип щита орбитального лазера</translation>
    </message>
    <message>
        <source>Num shields orbitallaser</source>
        <translation>Число щитов орбитального лазера</translation>
    </message>
    <message>
        <source>Type shield satellite</source>
        <translation>Тип щита спутника</translation>
    </message>
    <message>
        <source>Num shields satellite</source>
        <translation>Число щитов спутника</translation>
    </message>
    <message>
        <source>Type shield station</source>
        <translation>Тип щита станции</translation>
    </message>
    <message>
        <source>Num shields station</source>
        <translation>Число щитов станции</translation>
    </message>
    <message>
        <source>Allow TS,TP dock to M2</source>
        <translation>Разрешить стыковку TS, TP к M2</translation>
    </message>
    <message>
        <source>Allow M5,M4,M3 dock to M6</source>
        <translation>Разрешить стыковку M5, M4, M3 к M6</translation>
    </message>
    <message>
        <source>Num missiles in TRockets</source>
        <translation>Число ракет в TRockets</translation>
    </message>
    <message>
        <source>Allow destroy asteroids for Hornet and above</source>
        <translation>Разрешить уничтожать астероиды начиная с Hornet</translation>
    </message>
    <message>
        <source>Num lasers in TLasers</source>
        <translation>Число лазеров в TLasers</translation>
    </message>
</context>
<context>
    <name>Reasons</name>
    <message>
        <source>it is no known game file</source>
        <translation>это не известный файл игры</translation>
    </message>
    <message>
        <source>it is %1</source>
        <extracomment>%1 is the name of another game file</extracomment>
        <translation>это %1</translation>
    </message>
    <message>
        <source>it is damaged: %1</source>
        <extracomment>%1 is the load&apos;s error</extracomment>
        <translation>он повреждён: %1</translation>
    </message>
    <message>
        <source>it is not %1 any more (%2), as after an update of the game; its original stays in %3</source>
        <extracomment>%1 is a game file&apos;s name, %2 what the file is now, %3 the backup folder</extracomment>
        <translation>это больше не %1 (%2), как бывает после обновления игры; его оригинал остаётся в %3</translation>
    </message>
    <message>
        <source>%1 = %2, but the game takes %3 to %4</source>
        <extracomment>a settings file&apos;s key and value, then the lowest and the highest value the game takes</extracomment>
        <translation>%1 = %2, а игра принимает от %3 до %4</translation>
    </message>
    <message>
        <source>Unrecognized input file.</source>
        <translation>Файл не распознан.</translation>
    </message>
    <message>
        <source>the file is damaged or cut short (%1)</source>
        <extracomment>%1 is the error&apos;s own text, &quot;Range check error&quot;</extracomment>
        <translation>файл повреждён или обрезан (%1)</translation>
    </message>
    <message>
        <source>the file is damaged (%1)</source>
        <extracomment>%1 is the error&apos;s own text, &quot;Integer overflow&quot;</extracomment>
        <translation>файл повреждён (%1)</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <extracomment>%1 is the system&apos;s reason</extracomment>
        <translation>не удаётся прочитать файл (%1)</translation>
    </message>
    <message>
        <source>a link to no file</source>
        <translation>ссылка на несуществующий файл</translation>
    </message>
    <message>
        <source>a link into a backup folder, which is never a game file</source>
        <translation>ссылка в папку резервных копий, где файлов игры не бывает</translation>
    </message>
    <message>
        <source>the folder cannot be read (%1)</source>
        <translation>не удаётся прочитать папку (%1)</translation>
    </message>
    <message>
        <source>no file has this name; only its backup is left</source>
        <translation>файла с таким именем нет; осталась только его резервная копия</translation>
    </message>
    <message>
        <source>%1 is a link, which is not followed</source>
        <extracomment>%1 is the backup or its folder, as &quot;dozor-backup/tarvstory.obj&quot;</extracomment>
        <translation>%1 — ссылка, а по ссылкам здесь не переходят</translation>
    </message>
    <message>
        <source>%1 is no folder</source>
        <translation>%1 — не папка</translation>
    </message>
    <message>
        <source>%1 is no regular file</source>
        <translation>%1 — не обычный файл</translation>
    </message>
    <message>
        <source>%1 belongs to another user, in a folder that others may write</source>
        <translation>%1 принадлежит другому пользователю и лежит в папке, куда могут писать другие</translation>
    </message>
    <message>
        <source>the backup cannot be read (%1)</source>
        <translation>не удаётся прочитать резервную копию (%1)</translation>
    </message>
    <message>
        <source>the backup is empty</source>
        <translation>резервная копия пуста</translation>
    </message>
    <message>
        <source>the backup is damaged (%1)</source>
        <translation>резервная копия повреждена (%1)</translation>
    </message>
    <message>
        <source>the backup is no known game file</source>
        <translation>резервная копия — не известный файл игры</translation>
    </message>
    <message>
        <source>the backup is %1, not %2</source>
        <extracomment>%1 is the game file the backup holds, %2 the file&apos;s own</extracomment>
        <translation>резервная копия — это %1, а не %2</translation>
    </message>
    <message>
        <source>%1 (its original could not be restored)</source>
        <extracomment>%1 is why the backup does not count</extracomment>
        <translation>%1 (его оригинал нельзя было бы восстановить)</translation>
    </message>
    <message>
        <source>its folder is no longer the one that was searched; search the folder again</source>
        <translation>его папка уже не та, что была просмотрена; просмотрите папку заново</translation>
    </message>
    <message>
        <source>its folder is in use by another dozor; try again when that one is done</source>
        <translation>его папку сейчас обрабатывает другой dozor; попробуйте снова, когда тот закончит</translation>
    </message>
    <message>
        <source>it is gone</source>
        <translation>его больше нет</translation>
    </message>
    <message>
        <source>it is gone; its original is left in %1</source>
        <extracomment>%1 is the backup folder</extracomment>
        <translation>его больше нет; оригинал остался в %1</translation>
    </message>
    <message>
        <source>it is no regular file; its original (%1) stays in %2</source>
        <extracomment>%1 is the game file of the original, %2 the backup folder</extracomment>
        <translation>это не обычный файл; его оригинал (%1) остаётся в %2</translation>
    </message>
    <message>
        <source>the settings are refused (%1)</source>
        <extracomment>%1 is the value refused, or the error&apos;s own text</extracomment>
        <translation>настройки отклонены (%1)</translation>
    </message>
    <message>
        <source>changed</source>
        <extracomment>the state of a game file: it carries changes</extracomment>
        <translation>изменён</translation>
    </message>
    <message>
        <source>original</source>
        <translation>оригинал</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>повреждён</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>не читается</translation>
    </message>
    <message>
        <source>gone</source>
        <translation>удалён</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестен</translation>
    </message>
    <message>
        <source>yes (mod)</source>
        <extracomment>the file&apos;s backup is kept; &quot;(mod)&quot;: it already carried changes when it was kept</extracomment>
        <translation>да (мод)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>да</translation>
    </message>
    <message>
        <source>other file</source>
        <extracomment>what lies where the backup would be is another file</extracomment>
        <translation>другой файл</translation>
    </message>
    <message>
        <source>refused</source>
        <extracomment>the backup may not be trusted or read</extracomment>
        <translation>отклонена</translation>
    </message>
    <message>
        <source>no</source>
        <translation>нет</translation>
    </message>
    <message>
        <source>ship lines %1 (%2 emptied)</source>
        <translation>строки кораблей: %1 (очищено %2)</translation>
    </message>
    <message>
        <source>ship lines %1</source>
        <translation>строки кораблей: %1</translation>
    </message>
    <message>
        <source>it failed (%1)</source>
        <extracomment>%1 is the error&apos;s own text</extracomment>
        <translation>произошла ошибка (%1)</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message>
        <source>%1: %2</source>
        <extracomment>a number of files, then the reason they share
----------
what the plan says of a file, then its details (the changes, the reason)
----------
a file within the folder, then why it failed</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n other reasons (see the details)</source>
        <translation>
            <numerusform>ещё %n причина (см. подробности)</numerusform>
            <numerusform>ещё %n причины (см. подробности)</numerusform>
            <numerusform>ещё %n причин (см. подробности)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was cancelled: %2.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 how many files were done, not done and failed</extracomment>
        <translation>Действие «%1» прервано: %2.</translation>
    </message>
    <message>
        <source>%1 is not complete: %2.</source>
        <translation>Действие «%1» выполнено не полностью: %2.</translation>
    </message>
    <message>
        <source>%1 again finishes the work.</source>
        <translation>Нажмите «%1» ещё раз, чтобы завершить работу.</translation>
    </message>
    <message>
        <source>%1 again finishes the work; %2 gives every file its original back.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 the name of the other run, Restore originals</extracomment>
        <translation>Нажмите «%1» ещё раз, чтобы завершить работу; «%2» вернёт каждому файлу его оригинал.</translation>
    </message>
    <message>
        <source>%1 again does the failed files once their reasons are dealt with.</source>
        <translation>Когда причины ошибок будут устранены, нажмите «%1» ещё раз для оставшихся файлов.</translation>
    </message>
    <message>
        <source>%1 again does the failed files once their reasons are dealt with; %2 gives every file its original back.</source>
        <translation>Когда причины ошибок будут устранены, нажмите «%1» ещё раз для оставшихся файлов; «%2» вернёт каждому файлу его оригинал.</translation>
    </message>
    <message>
        <source>Restore originals</source>
        <translation>Восстановить оригиналы</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Применить ко всем</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 файл</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n файл</numerusform>
            <numerusform>%n файла</numerusform>
            <numerusform>%n файлов</numerusform>
        </translation>
    </message>
    <message>
        <source>will be patched</source>
        <translation>будет изменён</translation>
    </message>
    <message>
        <source>holds it already, stays as it is</source>
        <extracomment>the file holds the settings to apply already</extracomment>
        <translation>уже содержит эти настройки, останется как есть</translation>
    </message>
    <message>
        <source>will be restored</source>
        <translation>будет восстановлен</translation>
    </message>
    <message>
        <source>nothing to restore</source>
        <translation>нечего восстанавливать</translation>
    </message>
    <message>
        <source>left alone</source>
        <translation>останется нетронутым</translation>
    </message>
    <message>
        <source>gone, original kept</source>
        <translation>удалён, оригинал сохранён</translation>
    </message>
    <message>
        <source>will fail</source>
        <translation>не получится</translation>
    </message>
    <message>
        <source>not in the plan</source>
        <translation>нет в плане</translation>
    </message>
    <message>
        <source>written, kept as it was (already a mod)</source>
        <translation>записан, сохранён как был (уже мод)</translation>
    </message>
    <message>
        <source>written, original kept</source>
        <translation>записан, оригинал сохранён</translation>
    </message>
    <message>
        <source>written</source>
        <translation>записан</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>без изменений</translation>
    </message>
    <message>
        <source>restored to the kept file, which is a mod</source>
        <translation>восстановлен из сохранённого файла, а это мод</translation>
    </message>
    <message>
        <source>restored</source>
        <translation>восстановлен</translation>
    </message>
    <message>
        <source>no original kept</source>
        <translation>оригинал не сохранён</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>не записан: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>ошибка: %1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>отменён</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <extracomment>the folders of further copies of the game, not listed</extracomment>
        <translation>и ещё %1</translation>
    </message>
    <message numerus="yes">
        <source>This folder holds %n copies of the game: %1 is in each of these folders:
%2</source>
        <extracomment>%n is the number of copies (2 or more), %1 the game file found most often, %2 the list of their folders</extracomment>
        <translation>
            <numerusform>В этой папке %n копия игры: %1 лежит в каждой из этих папок:
%2</numerusform>
            <numerusform>В этой папке %n копии игры: %1 лежит в каждой из этих папок:
%2</numerusform>
            <numerusform>В этой папке %n копий игры: %1 лежит в каждой из этих папок:
%2</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file restored</source>
        <translation>1 файл восстановлен</translation>
    </message>
    <message numerus="yes">
        <source>%n files restored</source>
        <translation>
            <numerusform>%n файл восстановлен</numerusform>
            <numerusform>%n файла восстановлены</numerusform>
            <numerusform>%n файлов восстановлены</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file patched</source>
        <translation>1 файл изменён</translation>
    </message>
    <message numerus="yes">
        <source>%n files patched</source>
        <translation>
            <numerusform>%n файл изменён</numerusform>
            <numerusform>%n файла изменены</numerusform>
            <numerusform>%n файлов изменены</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already held the original</source>
        <translation>1 файл уже был в оригинальном виде</translation>
    </message>
    <message numerus="yes">
        <source>%n files already held the original</source>
        <translation>
            <numerusform>%n файл уже был в оригинальном виде</numerusform>
            <numerusform>%n файла уже были в оригинальном виде</numerusform>
            <numerusform>%n файлов уже были в оригинальном виде</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already held these settings</source>
        <translation>1 файл уже содержал эти настройки</translation>
    </message>
    <message numerus="yes">
        <source>%n files already held these settings</source>
        <translation>
            <numerusform>%n файл уже содержал эти настройки</numerusform>
            <numerusform>%n файла уже содержали эти настройки</numerusform>
            <numerusform>%n файлов уже содержали эти настройки</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is done: %2.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 how many files it changed and how many held what they should already</extracomment>
        <translation>Действие «%1» выполнено: %2.</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The originals are kept in the folder &quot;%1&quot; beside each file.</source>
        <translation>Оригиналы сохранены в папке «%1» рядом с каждым файлом.</translation>
    </message>
    <message>
        <source>1 file done</source>
        <translation>1 файл готов</translation>
    </message>
    <message numerus="yes">
        <source>%n files done</source>
        <translation>
            <numerusform>%n файл готов</numerusform>
            <numerusform>%n файла готовы</numerusform>
            <numerusform>%n файлов готовы</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n not done</source>
        <extracomment>a number of files that a cancelled run did not reach</extracomment>
        <translation>
            <numerusform>%n не сделан</numerusform>
            <numerusform>%n не сделаны</numerusform>
            <numerusform>%n не сделаны</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <extracomment>a number of files that failed</extracomment>
        <translation>
            <numerusform>%n с ошибкой</numerusform>
            <numerusform>%n с ошибкой</numerusform>
            <numerusform>%n с ошибкой</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file went otherwise than planned, as the folder changed meanwhile (see the table).</source>
        <translation>1 файл обработан не по плану: папка тем временем изменилась (см. таблицу).</translation>
    </message>
    <message numerus="yes">
        <source>%n files went otherwise than planned, as the folder changed meanwhile (see the table).</source>
        <translation>
            <numerusform>%n файл обработан не по плану: папка тем временем изменилась (см. таблицу).</numerusform>
            <numerusform>%n файла обработаны не по плану: папка тем временем изменилась (см. таблицу).</numerusform>
            <numerusform>%n файлов обработаны не по плану: папка тем временем изменилась (см. таблицу).</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file was not changed:</source>
        <translation>1 файл не изменён:</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not changed:</source>
        <translation>
            <numerusform>%n файл не изменён:</numerusform>
            <numerusform>%n файла не изменены:</numerusform>
            <numerusform>%n файлов не изменены:</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file will be restored</source>
        <translation>1 файл будет восстановлен</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be restored</source>
        <translation>
            <numerusform>%n файл будет восстановлен</numerusform>
            <numerusform>%n файла будут восстановлены</numerusform>
            <numerusform>%n файлов будут восстановлены</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file will be patched</source>
        <translation>1 файл будет изменён</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be patched</source>
        <translation>
            <numerusform>%n файл будет изменён</numerusform>
            <numerusform>%n файла будут изменены</numerusform>
            <numerusform>%n файлов будут изменены</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already holds its original</source>
        <translation>1 файл уже в оригинальном виде</translation>
    </message>
    <message numerus="yes">
        <source>%n files already hold their originals</source>
        <translation>
            <numerusform>%n файл уже в оригинальном виде</numerusform>
            <numerusform>%n файла уже в оригинальном виде</numerusform>
            <numerusform>%n файлов уже в оригинальном виде</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already holds these settings</source>
        <translation>1 файл уже содержит эти настройки</translation>
    </message>
    <message numerus="yes">
        <source>%n files already hold these settings</source>
        <translation>
            <numerusform>%n файл уже содержит эти настройки</numerusform>
            <numerusform>%n файла уже содержат эти настройки</numerusform>
            <numerusform>%n файлов уже содержат эти настройки</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file cannot be changed</source>
        <translation>1 файл нельзя изменить</translation>
    </message>
    <message numerus="yes">
        <source>%n files cannot be changed</source>
        <translation>
            <numerusform>%n файл нельзя изменить</numerusform>
            <numerusform>%n файла нельзя изменить</numerusform>
            <numerusform>%n файлов нельзя изменить</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to restore in &quot;%1&quot;: %2</source>
        <extracomment>%1 is the folder, %2 what the plan says of its files</extracomment>
        <translation>В «%1» нечего восстанавливать: %2</translation>
    </message>
    <message>
        <source>Nothing to apply in &quot;%1&quot;: %2</source>
        <translation>В «%1» нечего применять: %2</translation>
    </message>
    <message>
        <source>Before a file is changed for the first time, its original is kept in the folder &quot;%1&quot; beside it.</source>
        <translation>Перед первым изменением файла его оригинал сохраняется в папке «%1» рядом с ним.</translation>
    </message>
    <message>
        <source>Apply the loaded file&apos;s present settings to 1 file in &quot;%1&quot;?</source>
        <extracomment>%1 is the folder</extracomment>
        <translation>Применить текущие настройки загруженного файла к 1 файлу в «%1»?</translation>
    </message>
    <message numerus="yes">
        <source>Apply the loaded file&apos;s present settings to %n files in &quot;%1&quot;?</source>
        <translation>
            <numerusform>Применить текущие настройки загруженного файла к %n файлу в «%1»?</numerusform>
            <numerusform>Применить текущие настройки загруженного файла к %n файлам в «%1»?</numerusform>
            <numerusform>Применить текущие настройки загруженного файла к %n файлам в «%1»?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply the loaded file&apos;s present settings to all %n files of every copy in &quot;%1&quot;? To change one copy alone, choose its own folder instead.</source>
        <extracomment>%1 is the folder that holds every copy</extracomment>
        <translation>
            <numerusform>Применить текущие настройки загруженного файла ко всему %n файлу всех копий в «%1»? Чтобы изменить только одну копию, выберите её собственную папку.</numerusform>
            <numerusform>Применить текущие настройки загруженного файла ко всем %n файлам всех копий в «%1»? Чтобы изменить только одну копию, выберите её собственную папку.</numerusform>
            <numerusform>Применить текущие настройки загруженного файла ко всем %n файлам всех копий в «%1»? Чтобы изменить только одну копию, выберите её собственную папку.</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore the original of 1 file in &quot;%1&quot;?</source>
        <extracomment>%1 is the folder</extracomment>
        <translation>Восстановить оригинал 1 файла в «%1»?</translation>
    </message>
    <message numerus="yes">
        <source>Restore the originals of %n files in &quot;%1&quot;?</source>
        <translation>
            <numerusform>Восстановить оригиналы %n файла в «%1»?</numerusform>
            <numerusform>Восстановить оригиналы %n файлов в «%1»?</numerusform>
            <numerusform>Восстановить оригиналы %n файлов в «%1»?</numerusform>
        </translation>
    </message>
    <message>
        <source>The present contents of those files are replaced by the originals kept in &quot;%1&quot;.</source>
        <extracomment>%1 is the backup folder</extracomment>
        <translation>Текущее содержимое этих файлов будет заменено оригиналами из «%1».</translation>
    </message>
    <message>
        <source>No file in &quot;%1&quot; has its original kept.</source>
        <translation>Ни для одного файла в «%1» оригинал не сохранён.</translation>
    </message>
    <message>
        <source>&amp;Apply to 1 file</source>
        <translation>&amp;Применить к 1 файлу</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Apply to %n files</source>
        <translation>
            <numerusform>&amp;Применить к %n файлу</numerusform>
            <numerusform>&amp;Применить к %n файлам</numerusform>
            <numerusform>&amp;Применить к %n файлам</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Restore 1 file</source>
        <translation>&amp;Восстановить 1 файл</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Restore %n files</source>
        <translation>
            <numerusform>&amp;Восстановить %n файл</numerusform>
            <numerusform>&amp;Восстановить %n файла</numerusform>
            <numerusform>&amp;Восстановить %n файлов</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsQuestion</name>
    <message>
        <source>These settings take the class of 1 ship line that has one now (it becomes &lt;empty&gt;), as a settings file without ship lines does.</source>
        <translation>Эти настройки отнимают класс у 1 строки кораблей, у которой он сейчас есть (она станет &lt;empty&gt;), как это делает файл настроек без строк кораблей.</translation>
    </message>
    <message numerus="yes">
        <source>These settings take the class of %n ship lines that have one now (they become &lt;empty&gt;), as a settings file without ship lines does.</source>
        <translation>
            <numerusform>Эти настройки отнимают класс у %n строки кораблей, у которой он сейчас есть (она станет &lt;empty&gt;), как это делает файл настроек без строк кораблей.</numerusform>
            <numerusform>Эти настройки отнимают класс у %n строк кораблей, у которых он сейчас есть (они станут &lt;empty&gt;), как это делает файл настроек без строк кораблей.</numerusform>
            <numerusform>Эти настройки отнимают класс у %n строк кораблей, у которых он сейчас есть (они станут &lt;empty&gt;), как это делает файл настроек без строк кораблей.</numerusform>
        </translation>
    </message>
    <message>
        <source>They lower the number of ship lines from %1 to %2.</source>
        <translation>Они уменьшают число строк кораблей с %1 до %2.</translation>
    </message>
    <message>
        <source>Load the settings of &quot;%1&quot;? They change:</source>
        <translation>Загрузить настройки из «%1»? Они изменят:</translation>
    </message>
    <message>
        <source>Count (the number of ship lines)</source>
        <extracomment>a settings key, then the caption of its control</extracomment>
        <translation>Count (число строк кораблей)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>  %1: %2 → %3</source>
        <extracomment>a rule, its present value and the settings file&apos;s</extracomment>
        <translation>  %1: %2 → %3</translation>
    </message>
    <message>
        <source>  the class of 1 ship line</source>
        <translation>  класс 1 строки кораблей</translation>
    </message>
    <message numerus="yes">
        <source>  the class of %n ship lines</source>
        <translation>
            <numerusform>  класс %n строки кораблей</numerusform>
            <numerusform>  классы %n строк кораблей</numerusform>
            <numerusform>  классы %n строк кораблей</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WrittenMessage</name>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <extracomment>what was done (&quot;Saved&quot;, &quot;Settings written to&quot;), then the file&apos;s full path</extracomment>
        <translation>%1 «%2»</translation>
    </message>
</context>
<context>
    <name>dozor::TAboutBox</name>
    <message>
        <source>Zevi Tarv Obj. Version %1</source>
        <extracomment>the program&apos;s name and %1 its version</extracomment>
        <translation>Zevi Tarv Obj., версия %1</translation>
    </message>
    <message>
        <source>A patcher for the script objects</source>
        <extracomment>the first of two lines that say what the program is</extracomment>
        <translation>Патчер объектных файлов скриптов</translation>
    </message>
    <message>
        <source>of the space game Tarv</source>
        <extracomment>the second of two lines that say what the program is</extracomment>
        <translation>космической игры Tarv</translation>
    </message>
    <message>
        <source>Code and design</source>
        <translation>Код и дизайн</translation>
    </message>
    <message>
        <source>Testing and ideas</source>
        <translation>Тестирование и идеи</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
</context>
<context>
    <name>dozor::TForm1</name>
    <message>
        <source>Open file|Open file</source>
        <extracomment>a toolbar button: its name in the tooltip|its name in the status bar</extracomment>
        <translation>Открыть файл|Открыть файл</translation>
    </message>
    <message>
        <source>Save file|Save file</source>
        <translation>Сохранить файл|Сохранить файл</translation>
    </message>
    <message>
        <source>Restore default|Restore default</source>
        <translation>Вернуть исходные значения|Вернуть исходные значения</translation>
    </message>
    <message>
        <source>Generate ini-file|Generate ini-file</source>
        <translation>Создать ini-файл|Создать ini-файл</translation>
    </message>
    <message>
        <source>Load settings|Load settings</source>
        <translation>Загрузить настройки|Загрузить настройки</translation>
    </message>
    <message>
        <source>Save settings as…|Save settings as…</source>
        <translation>Сохранить настройки как…|Сохранить настройки как…</translation>
    </message>
    <message>
        <source>About|About</source>
        <translation>О программе|О программе</translation>
    </message>
    <message>
        <source>Undo|Undo</source>
        <translation>Отменить|Отменить</translation>
    </message>
    <message>
        <source>Redo|Redo</source>
        <translation>Повторить|Повторить</translation>
    </message>
    <message>
        <source>Game folder|Game folder</source>
        <translation>Папка игры|Папка игры</translation>
    </message>
    <message>
        <source>Number of ship lines</source>
        <translation>Число строк кораблей</translation>
    </message>
    <message>
        <source>Ship lines</source>
        <translation>Строки кораблей</translation>
    </message>
    <message>
        <source>Ship class</source>
        <translation>Класс корабля</translation>
    </message>
    <message>
        <source>&amp;Ships</source>
        <translation>&amp;Корабли</translation>
    </message>
    <message>
        <source>Restore game value</source>
        <translation>Вернуть значение из игры</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Правка</translation>
    </message>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>Открывается «%1»…</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <extracomment>%1 is the file, %2 &quot;Unrecognized input file.&quot;</extracomment>
        <translation>Не удаётся открыть «%1»: %2</translation>
    </message>
    <message>
        <source> (mod)</source>
        <translation> (мод)</translation>
    </message>
    <message>
        <source> (original)</source>
        <translation> (оригинал)</translation>
    </message>
    <message>
        <source>Restore default</source>
        <translation>Вернуть исходные значения</translation>
    </message>
    <message>
        <source>Saved</source>
        <extracomment>the status bar after a save, before the file&apos;s path</extracomment>
        <translation>Сохранено в</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the loaded file, %2 &quot;Unrecognized input file.&quot;</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Settings written to</source>
        <extracomment>the status bar after the settings file was written, before its path</extracomment>
        <translation>Настройки записаны в</translation>
    </message>
    <message>
        <source>Reading the settings file &quot;%1&quot;…</source>
        <translation>Читается файл настроек «%1»…</translation>
    </message>
    <message>
        <source>&amp;Load settings</source>
        <translation>&amp;Загрузить настройки</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Загрузить настройки</translation>
    </message>
    <message>
        <source>Settings loaded from</source>
        <extracomment>the status bar after a settings file was loaded, before its path</extracomment>
        <translation>Настройки загружены из</translation>
    </message>
</context>
<context>
    <name>dozor::TGameFolderDialog</name>
    <message>
        <source>Game folder</source>
        <translation>Папка игры</translation>
    </message>
    <message>
        <source>&amp;Apply to all</source>
        <extracomment>the button of the run named &quot;Apply to all&quot;</extracomment>
        <translation>&amp;Применить ко всем</translation>
    </message>
    <message>
        <source>&amp;Restore originals</source>
        <extracomment>the button of the run named &quot;Restore originals&quot;</extracomment>
        <translation>&amp;Восстановить оригиналы</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Папка: %1</translation>
    </message>
    <message>
        <source>No object files in %1</source>
        <translation>В %1 нет объектных файлов</translation>
    </message>
    <message>
        <source>Values that differ from the loaded file&apos;s present settings are marked. Enter or a double click opens a file.</source>
        <translation>Значения, отличные от текущих настроек загруженного файла, выделены. Enter или двойной щелчок открывает файл.</translation>
    </message>
    <message>
        <source>No file is loaded: there are no settings to apply. Enter or a double click opens a file.</source>
        <translation>Файл не загружен: применять нечего. Enter или двойной щелчок открывает файл.</translation>
    </message>
    <message>
        <source>Reading the files of &quot;%1&quot;…</source>
        <translation>Читаются файлы из «%1»…</translation>
    </message>
    <message>
        <source>Looking at the files of &quot;%1&quot;…</source>
        <translation>Проверяются файлы из «%1»…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Applying the settings…</source>
        <translation>Применяются настройки…</translation>
    </message>
    <message>
        <source>Restoring the originals…</source>
        <translation>Восстанавливаются оригиналы…</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <extracomment>a file within the folder, then why it cannot be opened</extracomment>
        <translation>Не удаётся открыть %1: %2</translation>
    </message>
</context>
<context>
    <name>dozor::TGameFolderModel</name>
    <message>
        <source>%1 (not as planned: %2)</source>
        <extracomment>what a file came to, then what its plan said it would</extracomment>
        <translation>%1 (не по плану: %2)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <extracomment>a file within the folder and its state</extracomment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>a file with its state, then its reason, plan or result</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Ship lines differ from the loaded file&apos;s</source>
        <translation>Строки кораблей отличаются от загруженного файла</translation>
    </message>
    <message>
        <source>The loaded file&apos;s value: %1</source>
        <translation>Значение в загруженном файле: %1</translation>
    </message>
    <message>
        <source>Ship lines whose class differs from the game&apos;s</source>
        <translation>Строки кораблей, класс которых отличается от игрового</translation>
    </message>
    <message>
        <source>%1 — the number of ship lines</source>
        <extracomment>%1 is the settings key &quot;Count&quot;</extracomment>
        <translation>%1 — число строк кораблей</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <extracomment>a settings key, then the caption of its control</extracomment>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Game file</source>
        <translation>Файл игры</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Копия</translation>
    </message>
    <message>
        <source>Changed lines</source>
        <translation>Изменённые строки</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>План</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
</context>
<context>
    <name>dozor::TOptionPages</name>
    <message>
        <source>&amp;Weapon</source>
        <translation>&amp;Оружие</translation>
    </message>
    <message>
        <source>&amp;Misc</source>
        <translation>&amp;Разное</translation>
    </message>
    <message>
        <source>Restore game value</source>
        <translation>Вернуть значение из игры</translation>
    </message>
    <message>
        <source>on</source>
        <extracomment>the game&apos;s value of an on/off rule</extracomment>
        <translation>вкл.</translation>
    </message>
    <message>
        <source>off</source>
        <translation>выкл.</translation>
    </message>
    <message>
        <source>The game&apos;s value: %1</source>
        <translation>Значение в игре: %1</translation>
    </message>
</context>
<context>
    <name>dozor::TShipsModel</name>
    <message>
        <source>The game&apos;s class: %1</source>
        <translation>Класс в игре: %1</translation>
    </message>
    <message>
        <source>Ident</source>
        <extracomment>the column of the ship lines&apos; symbol names</extracomment>
        <translation>Идентификатор</translation>
    </message>
    <message>
        <source>Type ship</source>
        <extracomment>the column of the ship lines&apos; classes</extracomment>
        <translation>Класс корабля</translation>
    </message>
</context>
</TS>
