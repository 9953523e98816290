// The options through QCommandLineParser, which also knows -h and an option's value
// given as "--screen=2". The texts are marked for Qt Linguist; they are looked up in the
// built-in translation directly, since the command line is read before the
// application object (and its translators) exist.
#include "CommandLine.h"

#include "platform/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace {

// The context given here has to equal the one in each QT_TRANSLATE_NOOP below. That macro only
// marks the literal for extraction and hands it on unchanged, so the lookup happens here.
QString t(const char *source) { return Translation::text("CommandLine", source); }

} // namespace

// Checks run from mistakes to help to version to values, and the first that applies decides the
// outcome. "--help extra" is therefore a Mistake, and "--version --help" gives Help. The option
// fields are filled only when the outcome stays Run.
CommandLine parseCommandLine(const QStringList &args)
{
    CommandLine out;
    QCommandLineParser parser;
    // With this mode "-screen 2" reads as "--screen 2"; Qt's default would split it into the short
    // options s, c, r and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The third argument, the value's name, is what makes an option take a value; those without it
    // are plain flags.
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption screen(QStringLiteral("screen"), QString(), QStringLiteral("NAME|N"));
    const QCommandLineOption listScreens(QStringLiteral("list-screens"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    parser.addOptions({dataDir, screen, listScreens, help, version});
    // parse() skips the first element as the program's name, so without this placeholder the first
    // real argument would be lost. Unlike process(), it neither prints nor exits.
    const bool parsed = parser.parse(QStringList{QStringLiteral("quorvel")} + args);
    if (!parsed || !parser.unknownOptionNames().isEmpty()) {
        out.outcome = CommandLine::Mistake;
        // The parser's own messages are English only: say it in the teacher's language,
        // naming the option.
        const QString last = args.isEmpty() ? QString() : args.last();
        // A value can be missing only at the very end, since the parser takes whatever follows as
        // the value: "--screen --version" asks for a screen called "--version".
        if (!parsed && (last == QLatin1String("--data-dir") || last == QLatin1String("--screen")))
            out.mistake = t(QT_TRANSLATE_NOOP("CommandLine", "选项“%1”后面缺少值")).arg(last);
        else if (!parser.unknownOptionNames().isEmpty())
            out.mistake = t(QT_TRANSLATE_NOOP("CommandLine", "不认识的选项“%1”"))
                              .arg(QStringLiteral("--") + parser.unknownOptionNames().first());
        else
            out.mistake = parser.errorText();
        return out;
    }
    if (!parser.positionalArguments().isEmpty()) {
        out.outcome = CommandLine::Mistake;
        out.mistake = t(QT_TRANSLATE_NOOP("CommandLine", "多余的参数“%1”")).arg(parser.positionalArguments().first());
        return out;
    }
    if (parser.isSet(help)) {
        out.outcome = CommandLine::Help;
        return out;
    }
    if (parser.isSet(version)) {
        out.outcome = CommandLine::Version;
        return out;
    }
    // An option not given yields an empty string, which chooseDataDir() takes as no choice; a
    // repeated one yields its last value.
    out.dataDir = parser.value(dataDir);
    out.screen = parser.value(screen);
    out.listScreens = parser.isSet(listScreens);
    return out;
}

QString commandLineUsage()
{
    return t(QT_TRANSLATE_NOOP("CommandLine",
                               "用法：quorvel [--data-dir 目录] [--screen 名称|序号] [--list-screens] [-h|--help] [--version]"));
}

QString commandLineHelp()
{
    // The adjacent literals join into a single source string, so the whole text is looked up as
    // one entry.
    return t(QT_TRANSLATE_NOOP("CommandLine",
                               "用法：quorvel [选项]…\n"
                               "在屏幕上为课堂教学批注：定格屏幕画面，用笔、图形、白板、放大镜和课堂工具\n"
                               "在上面书写，一切都在右键菜单里。\n"
                               "\n"
                               "  --data-dir 目录      把班级名单（目录/classdata）和自动保存的采集图片放在\n"
                               "                       目录里；默认从构建文件夹运行时放在程序旁边，安装后\n"
                               "                       放在 ~/.local/share/quorvel\n"
                               "  --screen 名称|序号   覆盖这个屏幕（--list-screens 列出的名称，或从 1 数起\n"
                               "                       的序号）；默认是指针所在的屏幕\n"
                               "  --list-screens       打印各屏幕的名称、大小和缩放比例，然后退出\n"
                               "  -h, --help           显示此帮助，然后退出\n"
                               "  --version            显示版本信息，然后退出\n"
                               "\n"
                               "请通过项目的问题跟踪系统报告问题。\n"));
}
