/*
 * Holds the table of the grid's places and starts their programs through the board's runner
 * script. The grid draws a place from its row and acts on its action; home_spawn then passes the
 * program's name and arguments to the runner and returns without waiting, so the caller must
 * collect the child.
 */
#include "home_programs.h"

#include "file_list.h"

#include <cstdlib>
#include <spawn.h>

extern char **environ;

// The names follow the language numbers 0 to 4. The drawing code takes the titles of its pages
// from indexes 13, 14 and 15, so a place added before those shifts them.
const HomePlace HOME_PLACES[] = {
    {"music", "tunova", HOME_MUSIC, {"音乐", "Music", "ミュージック", "Música", "Музыка"}},
    {"music_settings", "tunova_set", HOME_RUN,
     {"音乐设置", "Music settings", "音楽設定", "Ajustes música", "Настр. музыки"}},
    {"radio", "fm_radio", HOME_RUN, {"收音机", "FM radio", "FMラジオ", "Radio FM", "FM-радио"}},
    {"radio_settings", "fm_settings", HOME_RUN,
     {"收音机设置", "Radio settings", "ラジオ設定", "Ajustes radio", "Настр. радио"}},
    {"video_settings", "vidset", HOME_RUN,
     {"视频设置", "Video settings", "ビデオ設定", "Ajustes vídeo", "Настр. видео"}},
    {"recorder", "recorder", HOME_RUN, {"录音", "Recorder", "録音", "Grabadora", "Диктофон"}},
    {"reader", "tesli_demo", HOME_RUN, {"电子书", "Reader", "リーダー", "Lector", "Книги"}},
    {"calculator", "calc", HOME_RUN, {"计算器", "Calculator", "電卓", "Calculadora", "Калькулятор"}},
    {"stopwatch", "watcher", HOME_RUN, {"秒表", "Stopwatch", "ストップウォッチ", "Cronómetro", "Секундомер"}},
    {"countdown", "watcher_countdown", HOME_RUN,
     {"倒计时", "Countdown", "カウントダウン", "Cuenta atrás", "Таймер"}},
    {"power", "pwrshow", HOME_FRAMEBUFFER,
     {"电源画面", "Power picture", "電源画面", "Imagen inicio", "Заставка"}},
    {"usb", "usbwatch", HOME_BACKGROUND, {"USB 连接", "USB cable", "USBケーブル", "Cable USB", "USB-кабель"}},
    {"update", "updater", HOME_RUN, {"固件升级", "Update", "アップデート", "Actualizar", "Обновление"}},
    {"files", nullptr, HOME_FILES, {"文件", "Files", "ファイル", "Archivos", "Файлы"}},
    {"settings", nullptr, HOME_SETTINGS, {"设置", "Settings", "設定", "Ajustes", "Настройки"}},
    {"help", nullptr, HOME_HELP, {"帮助", "Help", "ヘルプ", "Ayuda", "Справка"}},
};
const int HOME_PLACE_COUNT = int(sizeof HOME_PLACES / sizeof HOME_PLACES[0]);

std::string home_runner()
{
    // An unset or empty variable falls back to the source folder set at build time.
    const char *src = getenv("VX31_SRC");
    return std::string(src && *src ? src : VX31_SOURCE_DIR) + "/board/run";
}

pid_t home_spawn(const std::vector<std::string> &args)
{
    std::string runner = home_runner();
    std::vector<char *> argv;
    argv.push_back(runner.data());
    // argv holds pointers into these strings, so the copy is complete before they are taken and
    // lives until the spawn returns.
    std::vector<std::string> copy = args;
    for (std::string &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, runner.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    return pid;
}

std::string home_first_track()
{
    // The folders are tried in this order, and an unreadable one is passed over. An empty result
    // means no playable file; subfolders are not searched.
    for (const char *folder : {"/mnt/sd/music", "/mnt/memory/music", "/mnt/sd", "/mnt/memory"}) {
        FileList list;
        if (file_list_read(&list, folder) != 0)
            continue;
        for (size_t i = 0; i < list.entries.size(); ++i)
            if (list.entries[i].kind == FILE_PLAYABLE)
                return file_list_path(list, i);
    }
    return "";
}
