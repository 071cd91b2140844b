<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AsideWork</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>Save changes to %1?</source>
        <extracomment>%1 is the loaded file&apos;s name</extracomment>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>*.obj (*.obj)</source>
        <extracomment>the filter of object files in the file dialogs; the pattern in parentheses stays</extracomment>
        <translation>Objektdateien (*.obj)</translation>
    </message>
    <message>
        <source>*.* (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Settings files (*.ini)</source>
        <translation>Einstellungsdateien (*.ini)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Choose the game&apos;s folder</source>
        <translation>Spielordner wählen</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>Save settings as</source>
        <translation>Einstellungen speichern unter</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>ErrorTexts</name>
    <message>
        <source>Cannot open &quot;%1&quot;: %2.</source>
        <extracomment>%1 is the file, %2 why it cannot be opened</extracomment>
        <translation>„%1“ kann nicht geöffnet werden: %2.</translation>
    </message>
    <message>
        <source>The settings of &quot;%1&quot; were not loaded: %2.</source>
        <extracomment>%1 is the settings file, %2 why it was not loaded</extracomment>
        <translation>Die Einstellungen aus „%1“ wurden nicht geladen: %2.</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <extracomment>%1 is the system&apos;s reason or the reader&apos;s</extracomment>
        <translation>die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>The settings were not loaded. %1</source>
        <extracomment>%1 is the error&apos;s own text, which names the settings file</extracomment>
        <translation>Die Einstellungen wurden nicht geladen. %1</translation>
    </message>
    <message>
        <source>The settings of &quot;%1&quot; were not loaded. %2</source>
        <extracomment>%1 is the settings file, %2 the error&apos;s own text</extracomment>
        <translation>Die Einstellungen aus „%1“ wurden nicht geladen. %2</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>FileErrors</name>
    <message>
        <source>it is larger than %1 bytes</source>
        <extracomment>%1 is the largest size the file may have, as 1,048,576</extracomment>
        <translation>sie ist größer als %1 Bytes</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;: %3.</source>
        <extracomment>%1 is what could not be done (&quot;Cannot replace file&quot;), %2 the file, %3 why</extracomment>
        <translation>%1 „%2“: %3.</translation>
    </message>
    <message>
        <source>File &quot;%1&quot; is larger than %2 bytes.</source>
        <extracomment>%1 is the file, %2 the largest size it may have, as 1,048,576</extracomment>
        <translation>Die Datei „%1“ ist größer als %2 Bytes.</translation>
    </message>
    <message>
        <source>Cannot read folder</source>
        <translation>Ordner kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Cannot read file</source>
        <translation>Datei kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Datei kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot write file</source>
        <translation>Datei kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Datei kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot replace file</source>
        <translation>Datei kann nicht ersetzt werden</translation>
    </message>
    <message>
        <source>Cannot remove file</source>
        <translation>Datei kann nicht gelöscht werden</translation>
    </message>
    <message>
        <source>Cannot create folder</source>
        <translation>Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot lock folder</source>
        <translation>Ordner kann nicht gesperrt werden</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>it is a device, not a regular file</source>
        <translation>es ist ein Gerät, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is a named pipe, not a regular file</source>
        <translation>es ist eine benannte Pipe, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is a socket, not a regular file</source>
        <translation>es ist ein Socket, keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is a link</source>
        <translation>es ist ein Link</translation>
    </message>
    <message>
        <source>it does not exist</source>
        <translation>es existiert nicht</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>it is a link, which is not followed</source>
        <translation>es ist ein Link, dem nicht gefolgt wird</translation>
    </message>
    <message>
        <source>it changed while it was read</source>
        <translation>sie hat sich beim Lesen geändert</translation>
    </message>
    <message>
        <source>it is a link to no file, or to one that cannot be opened</source>
        <translation>es ist ein Link, der auf keine Datei zeigt oder auf eine, die sich nicht öffnen lässt</translation>
    </message>
    <message>
        <source>it names a folder</source>
        <translation>der Name ist der eines Ordners</translation>
    </message>
    <message>
        <source>it exists already</source>
        <translation>sie ist schon vorhanden</translation>
    </message>
    <message>
        <source>it is gone since it was read</source>
        <translation>sie ist seit dem Lesen verschwunden</translation>
    </message>
    <message>
        <source>it changed since it was read</source>
        <translation>sie hat sich seit dem Lesen geändert</translation>
    </message>
    <message>
        <source>it changed while it was opened</source>
        <translation>sie hat sich beim Öffnen geändert</translation>
    </message>
    <message>
        <source>it is the running program</source>
        <translation>es ist das laufende Programm</translation>
    </message>
    <message>
        <source>it is read-only for this user</source>
        <translation>sie ist für diesen Benutzer schreibgeschützt</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>sie ist schreibgeschützt</translation>
    </message>
    <message>
        <source>the folder does not exist</source>
        <translation>der Ordner existiert nicht</translation>
    </message>
    <message>
        <source>it is the name of a device</source>
        <translation>es ist der Name eines Geräts</translation>
    </message>
    <message>
        <source>it is in use by another program</source>
        <translation>ein anderes Programm verwendet sie</translation>
    </message>
    <message>
        <source>it is in use by another dozor</source>
        <translation>ein anderes dozor arbeitet gerade darin</translation>
    </message>
    <message>
        <source>it is not whole UTF-16 text</source>
        <translation>sie ist kein vollständiger UTF-16-Text</translation>
    </message>
    <message>
        <source>it holds a NUL byte, which is no INI text</source>
        <translation>sie enthält ein NUL-Byte, was kein INI-Text ist</translation>
    </message>
</context>
<context>
    <name>Options</name>
    <message>
        <source>Type shield orbitallaser</source>
        <translation>Schildtyp des Orbitallasers</translation>
    </message>
    <message>
        <source>Num shields orbitallaser</source>
        <translation>Schildanzahl des Orbitallasers</translation>
    </message>
    <message>
        <source>Type shield satellite</source>
        <translation>Schildtyp des Satelliten</translation>
    </message>
    <message>
        <source>Num shields satellite</source>
        <translation>Schildanzahl des Satelliten</translation>
    </message>
    <message>
        <source>Type shield station</source>
        <translation>Schildtyp der Station</translation>
    </message>
    <message>
        <source>Num shields station</source>
        <translation>Schildanzahl der Station</translation>
    </message>
    <message>
        <source>Allow TS,TP dock to M2</source>
        <translation>Andocken von TS, TP an M2 erlauben</translation>
    </message>
    <message>
        <source>Allow M5,M4,M3 dock to M6</source>
        <translation>Andocken von M5, M4, M3 an M6 erlauben</translation>
    </message>
    <message>
        <source>Num missiles in TRockets</source>
        <translation>Anzahl der Raketen in TRockets</translation>
    </message>
    <message>
        <source>Allow destroy asteroids for Hornet and above</source>
        <translation>Zerstören von Asteroiden ab Hornet erlauben</translation>
    </message>
    <message>
        <source>Num lasers in TLasers</source>
        <translation>Anzahl der Laser in TLasers</translation>
    </message>
</context>
<context>
    <name>Reasons</name>
    <message>
        <source>it is no known game file</source>
        <translation>sie ist keine bekannte Spieldatei</translation>
    </message>
    <message>
        <source>it is %1</source>
        <extracomment>%1 is the name of another game file</extracomment>
        <translation>sie ist %1</translation>
    </message>
    <message>
        <source>it is damaged: %1</source>
        <extracomment>%1 is the load&apos;s error</extracomment>
        <translation>sie ist beschädigt: %1</translation>
    </message>
    <message>
        <source>it is not %1 any more (%2), as after an update of the game; its original stays in %3</source>
        <extracomment>%1 is a game file&apos;s name, %2 what the file is now, %3 the backup folder</extracomment>
        <translation>sie ist nicht mehr %1 (%2), wie nach einem Update des Spiels; ihr Original bleibt in %3</translation>
    </message>
    <message>
        <source>%1 = %2, but the game takes %3 to %4</source>
        <extracomment>a settings file&apos;s key and value, then the lowest and the highest value the game takes</extracomment>
        <translation>%1 = %2, das Spiel nimmt aber %3 bis %4</translation>
    </message>
    <message>
        <source>Unrecognized input file.</source>
        <translation>Unbekannte Eingabedatei.</translation>
    </message>
    <message>
        <source>the file is damaged or cut short (%1)</source>
        <extracomment>%1 is the error&apos;s own text, &quot;Range check error&quot;</extracomment>
        <translation>die Datei ist beschädigt oder abgeschnitten (%1)</translation>
    </message>
    <message>
        <source>the file is damaged (%1)</source>
        <extracomment>%1 is the error&apos;s own text, &quot;Integer overflow&quot;</extracomment>
        <translation>die Datei ist beschädigt (%1)</translation>
    </message>
    <message>
        <source>the file cannot be read (%1)</source>
        <extracomment>%1 is the system&apos;s reason</extracomment>
        <translation>die Datei kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>a link to no file</source>
        <translation>ein Link, der auf keine Datei zeigt</translation>
    </message>
    <message>
        <source>a link into a backup folder, which is never a game file</source>
        <translation>ein Link in einen Sicherungsordner, in dem nie eine Spieldatei liegt</translation>
    </message>
    <message>
        <source>the folder cannot be read (%1)</source>
        <translation>der Ordner kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>no file has this name; only its backup is left</source>
        <translation>keine Datei hat diesen Namen; nur ihre Sicherung ist übrig</translation>
    </message>
    <message>
        <source>%1 is a link, which is not followed</source>
        <extracomment>%1 is the backup or its folder, as &quot;dozor-backup/tarvstory.obj&quot;</extracomment>
        <translation>%1 ist ein Link, dem nicht gefolgt wird</translation>
    </message>
    <message>
        <source>%1 is no folder</source>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>%1 is no regular file</source>
        <translation>%1 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>%1 belongs to another user, in a folder that others may write</source>
        <translation>%1 gehört einem anderen Benutzer und liegt in einem Ordner, in den andere schreiben dürfen</translation>
    </message>
    <message>
        <source>the backup cannot be read (%1)</source>
        <translation>die Sicherung kann nicht gelesen werden (%1)</translation>
    </message>
    <message>
        <source>the backup is empty</source>
        <translation>die Sicherung ist leer</translation>
    </message>
    <message>
        <source>the backup is damaged (%1)</source>
        <translation>die Sicherung ist beschädigt (%1)</translation>
    </message>
    <message>
        <source>the backup is no known game file</source>
        <translation>die Sicherung ist keine bekannte Spieldatei</translation>
    </message>
    <message>
        <source>the backup is %1, not %2</source>
        <extracomment>%1 is the game file the backup holds, %2 the file&apos;s own</extracomment>
        <translation>die Sicherung ist %1, nicht %2</translation>
    </message>
    <message>
        <source>%1 (its original could not be restored)</source>
        <extracomment>%1 is why the backup does not count</extracomment>
        <translation>%1 (ihr Original ließe sich nicht wiederherstellen)</translation>
    </message>
    <message>
        <source>its folder is no longer the one that was searched; search the folder again</source>
        <translation>ihr Ordner ist nicht mehr der durchsuchte; durchsuchen Sie den Ordner erneut</translation>
    </message>
    <message>
        <source>its folder is in use by another dozor; try again when that one is done</source>
        <translation>ihr Ordner wird von einem anderen dozor benutzt; versuchen Sie es erneut, wenn dieser fertig ist</translation>
    </message>
    <message>
        <source>it is gone</source>
        <translation>sie ist nicht mehr da</translation>
    </message>
    <message>
        <source>it is gone; its original is left in %1</source>
        <extracomment>%1 is the backup folder</extracomment>
        <translation>sie ist nicht mehr da; ihr Original liegt noch in %1</translation>
    </message>
    <message>
        <source>it is no regular file; its original (%1) stays in %2</source>
        <extracomment>%1 is the game file of the original, %2 the backup folder</extracomment>
        <translation>sie ist keine gewöhnliche Datei; ihr Original (%1) bleibt in %2</translation>
    </message>
    <message>
        <source>the settings are refused (%1)</source>
        <extracomment>%1 is the value refused, or the error&apos;s own text</extracomment>
        <translation>die Einstellungen werden abgelehnt (%1)</translation>
    </message>
    <message>
        <source>changed</source>
        <extracomment>the state of a game file: it carries changes</extracomment>
        <translation>geändert</translation>
    </message>
    <message>
        <source>original</source>
        <translation>original</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>beschädigt</translation>
    </message>
    <message>
        <source>unreadable</source>
        <translation>unlesbar</translation>
    </message>
    <message>
        <source>gone</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>yes (mod)</source>
        <extracomment>the file&apos;s backup is kept; &quot;(mod)&quot;: it already carried changes when it was kept</extracomment>
        <translation>ja (Mod)</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>other file</source>
        <extracomment>what lies where the backup would be is another file</extracomment>
        <translation>andere Datei</translation>
    </message>
    <message>
        <source>refused</source>
        <extracomment>the backup may not be trusted or read</extracomment>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>ship lines %1 (%2 emptied)</source>
        <translation>Schiffszeilen %1 (%2 geleert)</translation>
    </message>
    <message>
        <source>ship lines %1</source>
        <translation>Schiffszeilen %1</translation>
    </message>
    <message>
        <source>it failed (%1)</source>
        <extracomment>%1 is the error&apos;s own text</extracomment>
        <translation>es ist fehlgeschlagen (%1)</translation>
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
            <numerusform>%n weiterer Grund (siehe Details)</numerusform>
            <numerusform>%n weitere Gründe (siehe Details)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 was cancelled: %2.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 how many files were done, not done and failed</extracomment>
        <translation>„%1“ wurde abgebrochen: %2.</translation>
    </message>
    <message>
        <source>%1 is not complete: %2.</source>
        <translation>„%1“ ist nicht vollständig: %2.</translation>
    </message>
    <message>
        <source>%1 again finishes the work.</source>
        <translation>Ein erneutes „%1“ schließt die Arbeit ab.</translation>
    </message>
    <message>
        <source>%1 again finishes the work; %2 gives every file its original back.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 the name of the other run, Restore originals</extracomment>
        <translation>Ein erneutes „%1“ schließt die Arbeit ab; „%2“ gibt jeder Datei ihr Original zurück.</translation>
    </message>
    <message>
        <source>%1 again does the failed files once their reasons are dealt with.</source>
        <translation>Sind die Gründe behoben, bearbeitet ein erneutes „%1“ die fehlgeschlagenen Dateien.</translation>
    </message>
    <message>
        <source>%1 again does the failed files once their reasons are dealt with; %2 gives every file its original back.</source>
        <translation>Sind die Gründe behoben, bearbeitet ein erneutes „%1“ die fehlgeschlagenen Dateien; „%2“ gibt jeder Datei ihr Original zurück.</translation>
    </message>
    <message>
        <source>Restore originals</source>
        <translation>Originale wiederherstellen</translation>
    </message>
    <message>
        <source>Apply to all</source>
        <translation>Auf alle anwenden</translation>
    </message>
    <message>
        <source>1 file</source>
        <translation>1 Datei</translation>
    </message>
    <message numerus="yes">
        <source>%n files</source>
        <translation>
            <numerusform>%n Datei</numerusform>
            <numerusform>%n Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>will be patched</source>
        <translation>wird gepatcht</translation>
    </message>
    <message>
        <source>holds it already, stays as it is</source>
        <extracomment>the file holds the settings to apply already</extracomment>
        <translation>enthält sie schon, bleibt unverändert</translation>
    </message>
    <message>
        <source>will be restored</source>
        <translation>wird wiederhergestellt</translation>
    </message>
    <message>
        <source>nothing to restore</source>
        <translation>nichts wiederherzustellen</translation>
    </message>
    <message>
        <source>left alone</source>
        <translation>bleibt unberührt</translation>
    </message>
    <message>
        <source>gone, original kept</source>
        <translation>fehlt, Original aufbewahrt</translation>
    </message>
    <message>
        <source>will fail</source>
        <translation>wird fehlschlagen</translation>
    </message>
    <message>
        <source>not in the plan</source>
        <translation>nicht im Plan</translation>
    </message>
    <message>
        <source>written, kept as it was (already a mod)</source>
        <translation>geschrieben, wie zuvor aufbewahrt (schon ein Mod)</translation>
    </message>
    <message>
        <source>written, original kept</source>
        <translation>geschrieben, Original aufbewahrt</translation>
    </message>
    <message>
        <source>written</source>
        <translation>geschrieben</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>restored to the kept file, which is a mod</source>
        <translation>auf die aufbewahrte Datei zurückgesetzt, die ein Mod ist</translation>
    </message>
    <message>
        <source>restored</source>
        <translation>wiederhergestellt</translation>
    </message>
    <message>
        <source>no original kept</source>
        <translation>kein Original aufbewahrt</translation>
    </message>
    <message>
        <source>not written: %1</source>
        <translation>nicht geschrieben: %1</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <translation>fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <extracomment>the folders of further copies of the game, not listed</extracomment>
        <translation>und %1 weitere</translation>
    </message>
    <message numerus="yes">
        <source>This folder holds %n copies of the game: %1 is in each of these folders:
%2</source>
        <extracomment>%n is the number of copies (2 or more), %1 the game file found most often, %2 the list of their folders</extracomment>
        <translation>
            <numerusform>Dieser Ordner enthält %n Kopie des Spiels: %1 liegt in jedem dieser Ordner:
%2</numerusform>
            <numerusform>Dieser Ordner enthält %n Kopien des Spiels: %1 liegt in jedem dieser Ordner:
%2</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file restored</source>
        <translation>1 Datei wiederhergestellt</translation>
    </message>
    <message numerus="yes">
        <source>%n files restored</source>
        <translation>
            <numerusform>%n Datei wiederhergestellt</numerusform>
            <numerusform>%n Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file patched</source>
        <translation>1 Datei gepatcht</translation>
    </message>
    <message numerus="yes">
        <source>%n files patched</source>
        <translation>
            <numerusform>%n Datei gepatcht</numerusform>
            <numerusform>%n Dateien gepatcht</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already held the original</source>
        <translation>1 Datei war schon das Original</translation>
    </message>
    <message numerus="yes">
        <source>%n files already held the original</source>
        <translation>
            <numerusform>%n Datei war schon das Original</numerusform>
            <numerusform>%n Dateien waren schon die Originale</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already held these settings</source>
        <translation>1 Datei hatte diese Einstellungen schon</translation>
    </message>
    <message numerus="yes">
        <source>%n files already held these settings</source>
        <translation>
            <numerusform>%n Datei hatte diese Einstellungen schon</numerusform>
            <numerusform>%n Dateien hatten diese Einstellungen schon</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is done: %2.</source>
        <extracomment>%1 is the run&apos;s name (its button), %2 how many files it changed and how many held what they should already</extracomment>
        <translation>„%1“ ist fertig: %2.</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The originals are kept in the folder &quot;%1&quot; beside each file.</source>
        <translation>Die Originale liegen im Ordner „%1“ neben jeder Datei.</translation>
    </message>
    <message>
        <source>1 file done</source>
        <translation>1 Datei erledigt</translation>
    </message>
    <message numerus="yes">
        <source>%n files done</source>
        <translation>
            <numerusform>%n Datei erledigt</numerusform>
            <numerusform>%n Dateien erledigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n not done</source>
        <extracomment>a number of files that a cancelled run did not reach</extracomment>
        <translation>
            <numerusform>%n nicht erledigt</numerusform>
            <numerusform>%n nicht erledigt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <extracomment>a number of files that failed</extracomment>
        <translation>
            <numerusform>%n fehlgeschlagen</numerusform>
            <numerusform>%n fehlgeschlagen</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file went otherwise than planned, as the folder changed meanwhile (see the table).</source>
        <translation>1 Datei lief anders als geplant, da sich der Ordner inzwischen geändert hat (siehe Tabelle).</translation>
    </message>
    <message numerus="yes">
        <source>%n files went otherwise than planned, as the folder changed meanwhile (see the table).</source>
        <translation>
            <numerusform>%n Datei lief anders als geplant, da sich der Ordner inzwischen geändert hat (siehe Tabelle).</numerusform>
            <numerusform>%n Dateien liefen anders als geplant, da sich der Ordner inzwischen geändert hat (siehe Tabelle).</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file was not changed:</source>
        <translation>1 Datei wurde nicht geändert:</translation>
    </message>
    <message numerus="yes">
        <source>%n files were not changed:</source>
        <translation>
            <numerusform>%n Datei wurde nicht geändert:</numerusform>
            <numerusform>%n Dateien wurden nicht geändert:</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file will be restored</source>
        <translation>1 Datei wird wiederhergestellt</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be restored</source>
        <translation>
            <numerusform>%n Datei wird wiederhergestellt</numerusform>
            <numerusform>%n Dateien werden wiederhergestellt</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file will be patched</source>
        <translation>1 Datei wird gepatcht</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be patched</source>
        <translation>
            <numerusform>%n Datei wird gepatcht</numerusform>
            <numerusform>%n Dateien werden gepatcht</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already holds its original</source>
        <translation>1 Datei ist schon das Original</translation>
    </message>
    <message numerus="yes">
        <source>%n files already hold their originals</source>
        <translation>
            <numerusform>%n Datei ist schon das Original</numerusform>
            <numerusform>%n Dateien sind schon die Originale</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file already holds these settings</source>
        <translation>1 Datei hat diese Einstellungen schon</translation>
    </message>
    <message numerus="yes">
        <source>%n files already hold these settings</source>
        <translation>
            <numerusform>%n Datei hat diese Einstellungen schon</numerusform>
            <numerusform>%n Dateien haben diese Einstellungen schon</numerusform>
        </translation>
    </message>
    <message>
        <source>1 file cannot be changed</source>
        <translation>1 Datei kann nicht geändert werden</translation>
    </message>
    <message numerus="yes">
        <source>%n files cannot be changed</source>
        <translation>
            <numerusform>%n Datei kann nicht geändert werden</numerusform>
            <numerusform>%n Dateien können nicht geändert werden</numerusform>
        </translation>
    </message>
    <message>
        <source>Nothing to restore in &quot;%1&quot;: %2</source>
        <extracomment>%1 is the folder, %2 what the plan says of its files</extracomment>
        <translation>In „%1“ gibt es nichts wiederherzustellen: %2</translation>
    </message>
    <message>
        <source>Nothing to apply in &quot;%1&quot;: %2</source>
        <translation>In „%1“ gibt es nichts anzuwenden: %2</translation>
    </message>
    <message>
        <source>Before a file is changed for the first time, its original is kept in the folder &quot;%1&quot; beside it.</source>
        <translation>Bevor eine Datei zum ersten Mal geändert wird, wird ihr Original im Ordner „%1“ daneben aufbewahrt.</translation>
    </message>
    <message>
        <source>Apply the loaded file&apos;s present settings to 1 file in &quot;%1&quot;?</source>
        <extracomment>%1 is the folder</extracomment>
        <translation>Die aktuellen Einstellungen der geladenen Datei auf 1 Datei in „%1“ anwenden?</translation>
    </message>
    <message numerus="yes">
        <source>Apply the loaded file&apos;s present settings to %n files in &quot;%1&quot;?</source>
        <translation>
            <numerusform>Die aktuellen Einstellungen der geladenen Datei auf %n Datei in „%1“ anwenden?</numerusform>
            <numerusform>Die aktuellen Einstellungen der geladenen Datei auf %n Dateien in „%1“ anwenden?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Apply the loaded file&apos;s present settings to all %n files of every copy in &quot;%1&quot;? To change one copy alone, choose its own folder instead.</source>
        <extracomment>%1 is the folder that holds every copy</extracomment>
        <translation>
            <numerusform>Die aktuellen Einstellungen der geladenen Datei auf %n Datei aller Kopien in „%1“ anwenden? Um nur eine Kopie zu ändern, wählen Sie stattdessen ihren eigenen Ordner.</numerusform>
            <numerusform>Die aktuellen Einstellungen der geladenen Datei auf alle %n Dateien aller Kopien in „%1“ anwenden? Um nur eine Kopie zu ändern, wählen Sie stattdessen ihren eigenen Ordner.</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore the original of 1 file in &quot;%1&quot;?</source>
        <extracomment>%1 is the folder</extracomment>
        <translation>Das Original von 1 Datei in „%1“ wiederherstellen?</translation>
    </message>
    <message numerus="yes">
        <source>Restore the originals of %n files in &quot;%1&quot;?</source>
        <translation>
            <numerusform>Die Originale von %n Datei in „%1“ wiederherstellen?</numerusform>
            <numerusform>Die Originale von %n Dateien in „%1“ wiederherstellen?</numerusform>
        </translation>
    </message>
    <message>
        <source>The present contents of those files are replaced by the originals kept in &quot;%1&quot;.</source>
        <extracomment>%1 is the backup folder</extracomment>
        <translation>Der jetzige Inhalt dieser Dateien wird durch die in „%1“ aufbewahrten Originale ersetzt.</translation>
    </message>
    <message>
        <source>No file in &quot;%1&quot; has its original kept.</source>
        <translation>Für keine Datei in „%1“ ist ein Original aufbewahrt.</translation>
    </message>
    <message>
        <source>&amp;Apply to 1 file</source>
        <translation>&amp;Auf 1 Datei anwenden</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Apply to %n files</source>
        <translation>
            <numerusform>&amp;Auf %n Datei anwenden</numerusform>
            <numerusform>&amp;Auf %n Dateien anwenden</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Restore 1 file</source>
        <translation>1 Datei &amp;wiederherstellen</translation>
    </message>
    <message numerus="yes">
        <source>&amp;Restore %n files</source>
        <translation>
            <numerusform>%n Datei &amp;wiederherstellen</numerusform>
            <numerusform>%n Dateien &amp;wiederherstellen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsQuestion</name>
    <message>
        <source>These settings take the class of 1 ship line that has one now (it becomes &lt;empty&gt;), as a settings file without ship lines does.</source>
        <translation>Diese Einstellungen entfernen die Klasse von 1 Schiffszeile, die jetzt eine hat (sie wird &lt;empty&gt;), wie es eine Einstellungsdatei ohne Schiffszeilen tut.</translation>
    </message>
    <message numerus="yes">
        <source>These settings take the class of %n ship lines that have one now (they become &lt;empty&gt;), as a settings file without ship lines does.</source>
        <translation>
            <numerusform>Diese Einstellungen entfernen die Klasse von %n Schiffszeile, die jetzt eine hat (sie wird &lt;empty&gt;), wie es eine Einstellungsdatei ohne Schiffszeilen tut.</numerusform>
            <numerusform>Diese Einstellungen entfernen die Klasse von %n Schiffszeilen, die jetzt eine haben (sie werden &lt;empty&gt;), wie es eine Einstellungsdatei ohne Schiffszeilen tut.</numerusform>
        </translation>
    </message>
    <message>
        <source>They lower the number of ship lines from %1 to %2.</source>
        <translation>Sie senken die Anzahl der Schiffszeilen von %1 auf %2.</translation>
    </message>
    <message>
        <source>Load the settings of &quot;%1&quot;? They change:</source>
        <translation>Die Einstellungen aus „%1“ laden? Sie ändern:</translation>
    </message>
    <message>
        <source>Count (the number of ship lines)</source>
        <extracomment>a settings key, then the caption of its control</extracomment>
        <translation>Count (die Anzahl der Schiffszeilen)</translation>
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
        <translation>  die Klasse von 1 Schiffszeile</translation>
    </message>
    <message numerus="yes">
        <source>  the class of %n ship lines</source>
        <translation>
            <numerusform>  die Klasse von %n Schiffszeile</numerusform>
            <numerusform>  die Klassen von %n Schiffszeilen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WrittenMessage</name>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <extracomment>what was done (&quot;Saved&quot;, &quot;Settings written to&quot;), then the file&apos;s full path</extracomment>
        <translation>%1 „%2“</translation>
    </message>
</context>
<context>
    <name>dozor::TAboutBox</name>
    <message>
        <source>Zevi Tarv Obj. Version %1</source>
        <extracomment>the program&apos;s name and %1 its version</extracomment>
        <translation>Zevi Tarv Obj. Version %1</translation>
    </message>
    <message>
        <source>A patcher for the script objects</source>
        <extracomment>the first of two lines that say what the program is</extracomment>
        <translation>Ein Patcher für die Skriptobjekte</translation>
    </message>
    <message>
        <source>of the space game Tarv</source>
        <extracomment>the second of two lines that say what the program is</extracomment>
        <translation>des Weltraumspiels Tarv</translation>
    </message>
    <message>
        <source>Code and design</source>
        <translation>Code und Gestaltung</translation>
    </message>
    <message>
        <source>Testing and ideas</source>
        <translation>Tests und Ideen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
</context>
<context>
    <name>dozor::TForm1</name>
    <message>
        <source>Open file|Open file</source>
        <extracomment>a toolbar button: its name in the tooltip|its name in the status bar</extracomment>
        <translation>Datei öffnen|Datei öffnen</translation>
    </message>
    <message>
        <source>Save file|Save file</source>
        <translation>Datei speichern|Datei speichern</translation>
    </message>
    <message>
        <source>Restore default|Restore default</source>
        <translation>Standard wiederherstellen|Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Generate ini-file|Generate ini-file</source>
        <translation>ini-Datei erzeugen|ini-Datei erzeugen</translation>
    </message>
    <message>
        <source>Load settings|Load settings</source>
        <translation>Einstellungen laden|Einstellungen laden</translation>
    </message>
    <message>
        <source>Save settings as…|Save settings as…</source>
        <translation>Einstellungen speichern unter…|Einstellungen speichern unter…</translation>
    </message>
    <message>
        <source>About|About</source>
        <translation>Info|Info</translation>
    </message>
    <message>
        <source>Undo|Undo</source>
        <translation>Rückgängig|Rückgängig</translation>
    </message>
    <message>
        <source>Redo|Redo</source>
        <translation>Wiederholen|Wiederholen</translation>
    </message>
    <message>
        <source>Game folder|Game folder</source>
        <translation>Spielordner|Spielordner</translation>
    </message>
    <message>
        <source>Number of ship lines</source>
        <translation>Anzahl der Schiffszeilen</translation>
    </message>
    <message>
        <source>Ship lines</source>
        <translation>Schiffszeilen</translation>
    </message>
    <message>
        <source>Ship class</source>
        <translation>Schiffsklasse</translation>
    </message>
    <message>
        <source>&amp;Ships</source>
        <translation>&amp;Schiffe</translation>
    </message>
    <message>
        <source>Restore game value</source>
        <translation>Wert des Spiels wiederherstellen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Opening &quot;%1&quot;…</source>
        <translation>„%1“ wird geöffnet…</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: %2</source>
        <extracomment>%1 is the file, %2 &quot;Unrecognized input file.&quot;</extracomment>
        <translation>„%1“ kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source> (mod)</source>
        <translation> (Mod)</translation>
    </message>
    <message>
        <source> (original)</source>
        <translation> (original)</translation>
    </message>
    <message>
        <source>Restore default</source>
        <translation>Standard wiederherstellen</translation>
    </message>
    <message>
        <source>Saved</source>
        <extracomment>the status bar after a save, before the file&apos;s path</extracomment>
        <translation>Gespeichert unter</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>%1 is the loaded file, %2 &quot;Unrecognized input file.&quot;</extracomment>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Settings written to</source>
        <extracomment>the status bar after the settings file was written, before its path</extracomment>
        <translation>Einstellungen geschrieben nach</translation>
    </message>
    <message>
        <source>Reading the settings file &quot;%1&quot;…</source>
        <translation>Die Einstellungsdatei „%1“ wird gelesen…</translation>
    </message>
    <message>
        <source>&amp;Load settings</source>
        <translation>Einstellungen &amp;laden</translation>
    </message>
    <message>
        <source>Load settings</source>
        <translation>Einstellungen laden</translation>
    </message>
    <message>
        <source>Settings loaded from</source>
        <extracomment>the status bar after a settings file was loaded, before its path</extracomment>
        <translation>Einstellungen geladen aus</translation>
    </message>
</context>
<context>
    <name>dozor::TGameFolderDialog</name>
    <message>
        <source>Game folder</source>
        <translation>Spielordner</translation>
    </message>
    <message>
        <source>&amp;Apply to all</source>
        <extracomment>the button of the run named &quot;Apply to all&quot;</extracomment>
        <translation>Auf &amp;alle anwenden</translation>
    </message>
    <message>
        <source>&amp;Restore originals</source>
        <extracomment>the button of the run named &quot;Restore originals&quot;</extracomment>
        <translation>&amp;Originale wiederherstellen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Ordner: %1</translation>
    </message>
    <message>
        <source>No object files in %1</source>
        <translation>Keine Objektdateien in %1</translation>
    </message>
    <message>
        <source>Values that differ from the loaded file&apos;s present settings are marked. Enter or a double click opens a file.</source>
        <translation>Werte, die von den aktuellen Einstellungen der geladenen Datei abweichen, sind markiert. Eingabe oder ein Doppelklick öffnet eine Datei.</translation>
    </message>
    <message>
        <source>No file is loaded: there are no settings to apply. Enter or a double click opens a file.</source>
        <translation>Keine Datei geladen: Es gibt keine Einstellungen anzuwenden. Eingabe oder ein Doppelklick öffnet eine Datei.</translation>
    </message>
    <message>
        <source>Reading the files of &quot;%1&quot;…</source>
        <translation>Die Dateien in „%1“ werden gelesen…</translation>
    </message>
    <message>
        <source>Looking at the files of &quot;%1&quot;…</source>
        <translation>Die Dateien in „%1“ werden geprüft…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Applying the settings…</source>
        <translation>Die Einstellungen werden angewandt…</translation>
    </message>
    <message>
        <source>Restoring the originals…</source>
        <translation>Die Originale werden wiederhergestellt…</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <extracomment>a file within the folder, then why it cannot be opened</extracomment>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
</context>
<context>
    <name>dozor::TGameFolderModel</name>
    <message>
        <source>%1 (not as planned: %2)</source>
        <extracomment>what a file came to, then what its plan said it would</extracomment>
        <translation>%1 (nicht wie geplant: %2)</translation>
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
        <translation>Schiffszeilen weichen von der geladenen Datei ab</translation>
    </message>
    <message>
        <source>The loaded file&apos;s value: %1</source>
        <translation>Wert der geladenen Datei: %1</translation>
    </message>
    <message>
        <source>Ship lines whose class differs from the game&apos;s</source>
        <translation>Schiffszeilen, deren Klasse von der des Spiels abweicht</translation>
    </message>
    <message>
        <source>%1 — the number of ship lines</source>
        <extracomment>%1 is the settings key &quot;Count&quot;</extracomment>
        <translation>%1 — die Anzahl der Schiffszeilen</translation>
    </message>
    <message>
        <source>%1 — %2</source>
        <extracomment>a settings key, then the caption of its control</extracomment>
        <translation>%1 — %2</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Game file</source>
        <translation>Spieldatei</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Changed lines</source>
        <translation>Geänderte Zeilen</translation>
    </message>
    <message>
        <source>Plan</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
</context>
<context>
    <name>dozor::TOptionPages</name>
    <message>
        <source>&amp;Weapon</source>
        <translation>&amp;Waffen</translation>
    </message>
    <message>
        <source>&amp;Misc</source>
        <translation>S&amp;onstiges</translation>
    </message>
    <message>
        <source>Restore game value</source>
        <translation>Wert des Spiels wiederherstellen</translation>
    </message>
    <message>
        <source>on</source>
        <extracomment>the game&apos;s value of an on/off rule</extracomment>
        <translation>an</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>The game&apos;s value: %1</source>
        <translation>Wert im Spiel: %1</translation>
    </message>
</context>
<context>
    <name>dozor::TShipsModel</name>
    <message>
        <source>The game&apos;s class: %1</source>
        <translation>Klasse im Spiel: %1</translation>
    </message>
    <message>
        <source>Ident</source>
        <extracomment>the column of the ship lines&apos; symbol names</extracomment>
        <translation>Kennung</translation>
    </message>
    <message>
        <source>Type ship</source>
        <extracomment>the column of the ship lines&apos; classes</extracomment>
        <translation>Schiffsklasse</translation>
    </message>
</context>
</TS>
