/*
 * Holds the words the home shows as constant tables, each row giving one text in Chinese, English,
 * Japanese, Spanish and Russian, in that order. The language number picks the column, so the order
 * has to be the same in every row and in LANGUAGE_NAMES. The include matters for linking too: a
 * constant at namespace scope stays private to its file unless an extern declaration comes first,
 * and the header supplies it.
 */
#include "home_texts.h"

// A row with fewer than five texts still compiles and leaves null pointers in its last columns; a
// sixth text is a compile error.
Text T_TITLE = {"VX31 主页", "VX31 Home", "VX31 ホーム", "VX31 Inicio", "VX31 Главная"};
Text T_LANGUAGE = {"语言", "Language", "言語", "Idioma", "Язык"};
Text T_VOLUME = {"系统音量", "Volume", "音量", "Volumen", "Громкость"};
Text T_BACKLIGHT = {"背光", "Backlight", "バックライト", "Brillo", "Подсветка"};
Text T_DIMMER = {"自动调暗", "Dimmer delay", "減光まで", "Atenuar tras", "Затемнение"};
Text T_COLOUR = {"文字颜色", "Text colour", "文字色", "Color texto", "Цвет текста"};
Text T_BACKGROUND = {"背景图片", "Background", "壁紙", "Fondo", "Фон"};
Text T_CLICKS = {"按键音", "Key clicks", "キー音", "Sonido teclas", "Звук клавиш"};
Text T_NEVER = {"从不", "Never", "なし", "Nunca", "Никогда"};
// A predicate without its subject: the Japanese text opens with a particle, so it reads right only
// straight after a name. T_NO_RUNNER, T_KILLED and T_ALREADY_RUNNING are built the same way.
Text T_NOT_INSTALLED = {"未安装在板上", "is not installed on the board", "はボードにありません",
                        "no está instalado en la placa", "не установлена на плате"};
Text T_NO_RUNNER = {"无法启动", "cannot be started", "を起動できません", "no se puede iniciar", "не запускается"};
Text T_ENDED = {"已结束，状态", "ended with status", "終了、状態", "terminó con estado", "завершена, код"};
Text T_KILLED = {"被信号结束", "was ended by signal", "がシグナルで終了", "terminado por señal", "прервана сигналом"};
Text T_ALREADY_RUNNING = {"已在运行", "already runs", "はすでに実行中です", "ya está en marcha", "уже работает"};
Text T_RUNNING = {"运行中", "running", "実行中", "en marcha", "работает"};
Text T_NO_TRACK = {"没有可播放的文件", "No playable file on the card or in the memory",
                   "再生できるファイルがありません", "No hay archivos reproducibles", "Нет файлов для воспроизведения"};
Text T_EMPTY = {"(空)", "(empty)", "(空)", "(vacío)", "(пусто)"};
Text T_NO_FOLDER = {"无法打开文件夹", "This folder cannot be opened", "フォルダを開けません",
                    "No se puede abrir la carpeta", "Папка не открывается"};
Text T_FILES_COUNT = {"个文件", "entries", "項目", "elementos", "элементов"};
Text T_SAVE_FAILED = {"无法保存设置", "The settings could not be saved", "設定を保存できません",
                      "No se pudieron guardar los ajustes", "Не удалось сохранить настройки"};
Text T_NO_PICTURE = {"帧缓冲中没有图像", "The framebuffer holds no picture", "フレームバッファに画像がありません",
                     "El framebuffer no tiene imagen", "В кадровом буфере нет изображения"};
// The hints name keyboard keys, with Ctrl as A and Alt as B as in HELP_LINES, so a change of keys
// touches both.
Text T_HINT_GRID = {"Ctrl 启动 · Tab 帮助", "Ctrl start · Tab help", "Ctrl 起動 · Tab ヘルプ", "Ctrl abrir · Tab ayuda",
                   "Ctrl запуск · Tab справка"};
Text T_HINT_FILES = {"Ctrl 打开 · < > 翻页 · Alt 返回", "Ctrl open · Left/Right page · Alt back",
                     "Ctrl 開く · < > ページ · Alt 戻る", "Ctrl abrir · < > página · Alt atrás",
                     "Ctrl открыть · < > страница · Alt назад"};
Text T_HINT_SETTINGS = {"< > 更改 · Alt 保存并返回", "Left/Right change · Alt save and back",
                        "< > 変更 · Alt 保存して戻る", "< > cambiar · Alt guardar y volver",
                        "< > изменить · Alt сохранить и выйти"};
Text T_CARD = {"存储卡", "Card", "カード", "Tarjeta", "Карта"};
Text T_MEMORY = {"内存", "Memory", "メモリー", "Memoria", "Память"};

const char *const LANGUAGE_NAMES[5] = {"中文", "English", "日本語", "Español", "Русский"};

// The rows below the null key repeat by hand what BUTTONS in board/keys_main.cpp binds, such as F4
// and F5 for battery -10 and +10, so the two must change together.
const HelpLine HELP_LINES[] = {
    {"Up Down Left Right", {"方向键", "direction keys", "方向キー", "teclas de dirección", "клавиши направлений"}},
    {"Left Ctrl", {"A：选择、确认", "A: select, confirm", "A：選択、決定", "A: elegir, confirmar", "A: выбор, подтверждение"}},
    {"Left Alt", {"B：返回、退出", "B: back, leave", "B：戻る、終了", "B: atrás, salir", "B: назад, выход"}},
    {"Tab", {"TAB", "TAB", "TAB", "TAB", "TAB"}},
    {"Return", {"START", "START", "START", "START", "START"}},
    {"Escape", {"SELECT", "SELECT", "SELECT", "SELECT", "SELECT"}},
    {nullptr,
     {"板上的按钮 (board/ctl)", "The board's buttons (board/ctl)", "ボードのボタン (board/ctl)",
      "Botones de la placa (board/ctl)", "Кнопки платы (board/ctl)"}},
    {"F1 / F2 / F3",
     {"耳机 / USB 线 / 电视线", "headphones / USB cable / TV cable", "ヘッドホン / USB ケーブル / TV ケーブル",
      "auriculares / cable USB / cable TV", "наушники / USB-кабель / ТВ-кабель"}},
    {"F4 / F5", {"电池 - / +", "battery down / up", "電池 - / +", "batería - / +", "батарея - / +"}},
    {"F6", {"充电 开 / 关", "charging on / off", "充電 オン / オフ", "carga sí / no", "зарядка вкл. / выкл."}},
    {"F9",
     {"RESET：结束正在运行的程序", "RESET: ends the running program", "RESET：実行中のプログラムを終了",
      "RESET: termina el programa", "RESET: завершает программу"}},
    {"F12", {"断电", "power cut", "電源断", "corte de corriente", "отключение питания"}},
};
// Computed here because the header declares the array without a size; the twelve rows, heading
// included, give 12.
const int HELP_LINE_COUNT = int(sizeof HELP_LINES / sizeof HELP_LINES[0]);
