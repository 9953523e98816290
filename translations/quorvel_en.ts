<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>选项“%1”后面缺少值</source>
        <translation>option &apos;%1&apos; needs a value</translation>
    </message>
    <message>
        <source>不认识的选项“%1”</source>
        <translation>unrecognized option &apos;%1&apos;</translation>
    </message>
    <message>
        <source>多余的参数“%1”</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>用法：quorvel [--data-dir 目录] [--screen 名称|序号] [--list-screens] [-h|--help] [--version]</source>
        <translation>usage: quorvel [--data-dir DIR] [--screen NAME|N] [--list-screens] [-h|--help] [--version]</translation>
    </message>
    <message>
        <source>用法：quorvel [选项]…
在屏幕上为课堂教学批注：定格屏幕画面，用笔、图形、白板、放大镜和课堂工具
在上面书写，一切都在右键菜单里。

  --data-dir 目录      把班级名单（目录/classdata）和自动保存的采集图片放在
                       目录里；默认从构建文件夹运行时放在程序旁边，安装后
                       放在 ~/.local/share/quorvel
  --screen 名称|序号   覆盖这个屏幕（--list-screens 列出的名称，或从 1 数起
                       的序号）；默认是指针所在的屏幕
  --list-screens       打印各屏幕的名称、大小和缩放比例，然后退出
  -h, --help           显示此帮助，然后退出
  --version            显示版本信息，然后退出

请通过项目的问题跟踪系统报告问题。
</source>
        <translation>Usage: quorvel [OPTION]...
Draw over the screen for classroom teaching: a frozen snapshot of the
screen with a pen, shapes, boards, a magnifier and classroom aids, all
reached through the right-click menu.

  --data-dir DIR   keep class lists (DIR/classdata) and auto-saved
                   captures in DIR; by default they are kept beside
                   the program when it runs from its build folder, and
                   in ~/.local/share/quorvel when it is installed
  --screen NAME|N  cover this screen (a name from --list-screens, or
                   its number counted from 1); by default the screen
                   under the pointer
  --list-screens   print the screens&apos; names, sizes and scales and exit
  -h, --help       display this help and exit
  --version        output version information and exit

Report problems through the project&apos;s issue tracker.
</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>字体颜色</source>
        <translation>Font colour</translation>
    </message>
</context>
</TS>
