<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Application</name>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>CaptureTool</name>
    <message>
        <source>采集的图片没有保存到文件夹“%1”：%2</source>
        <translation>The captured picture was not saved to the folder “%1”: %2</translation>
    </message>
    <message>
        <source>图片无法编码</source>
        <translation>The picture could not be encoded</translation>
    </message>
</context>
<context>
    <name>ClassTimer</name>
    <message>
        <source>计时器</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>%1 分钟</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source> 分</source>
        <translation> min</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>正计时</source>
        <translation>Count up</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>重设</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>继续</source>
        <translation>Resume</translation>
    </message>
</context>
<context>
    <name>Classroom</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>下一屏</source>
        <translation>Next screen</translation>
    </message>
    <message>
        <source>重点</source>
        <translation>Key point</translation>
    </message>
    <message>
        <source>展播数据还未建立！</source>
        <translation>There are no key points to show yet!</translation>
    </message>
    <message>
        <source>文本文件|*.txt</source>
        <translation>Text files|*.txt</translation>
    </message>
    <message>
        <source>没有选定展播文件！</source>
        <translation>No file chosen to show!</translation>
    </message>
</context>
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
    <message>
        <source>没有屏幕“%1”；屏幕有：</source>
        <translation>no screen &apos;%1&apos;; the screens are:</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>缺席设置</source>
        <translation>Absences</translation>
    </message>
    <message>
        <source>勾选今天缺席的学生（到午夜为止）：</source>
        <translation>Tick the students absent today (until midnight):</translation>
    </message>
    <message>
        <source>全部出席</source>
        <translation>All present</translation>
    </message>
</context>
<context>
    <name>DisplaySize</name>
    <message>
        <source>显示大小没能记下，下次启动时不会保持：%1</source>
        <translation>The display size could not be saved and will not be kept at the next start: %1</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>投影屏幕已断开，批注已移到屏幕 %1</source>
        <translation>The projector was disconnected; the annotations moved to screen %1</translation>
    </message>
    <message>
        <source>无法截取屏幕</source>
        <translation>Cannot capture the screen</translation>
    </message>
</context>
<context>
    <name>HelpPage</name>
    <message>
        <source>擦去本页的全部笔迹和图形（可以撤销）；在白板、黑板上还会回到桌面。</source>
        <translation>Erases all ink and shapes on this page (can be undone); on a whiteboard or blackboard also goes back to the desktop.</translation>
    </message>
    <message>
        <source>选择笔的粗细。</source>
        <translation>Chooses the pen width.</translation>
    </message>
    <message>
        <source>笔宽 10 像素。</source>
        <translation>A pen 10 pixels wide.</translation>
    </message>
    <message>
        <source>笔宽 5 像素。</source>
        <translation>A pen 5 pixels wide.</translation>
    </message>
    <message>
        <source>笔宽 3 像素（开始时的粗细）。</source>
        <translation>A pen 3 pixels wide (the width at start).</translation>
    </message>
    <message>
        <source>笔宽 2 像素。</source>
        <translation>A pen 2 pixels wide.</translation>
    </message>
    <message>
        <source>笔宽 1 像素。</source>
        <translation>A pen 1 pixel wide.</translation>
    </message>
    <message>
        <source>选择笔的颜色。</source>
        <translation>Chooses the pen colour.</translation>
    </message>
    <message>
        <source>选择画什么：曲线、闭线、直线、矩形、圆形或箭头。</source>
        <translation>Chooses what to draw: freehand, polyline, line, rectangle, circle or arrow.</translation>
    </message>
    <message>
        <source>自由书写（开始时的笔）。</source>
        <translation>Free writing (the pen at start).</translation>
    </message>
    <message>
        <source>连续的折线：每按一下就从上一点画到这里；双击回到曲线。</source>
        <translation>A connected polyline: each click draws from the last point to here; double-click to go back to freehand.</translation>
    </message>
    <message>
        <source>按住拖动，画一条直线。</source>
        <translation>Press and drag to draw a straight line.</translation>
    </message>
    <message>
        <source>按住拖动，画一个矩形。</source>
        <translation>Press and drag to draw a rectangle.</translation>
    </message>
    <message>
        <source>按住拖动，画一个椭圆或圆。</source>
        <translation>Press and drag to draw an ellipse or circle.</translation>
    </message>
    <message>
        <source>按住拖动，画一个箭头。</source>
        <translation>Press and drag to draw an arrow.</translation>
    </message>
    <message>
        <source>点一下放一个文字框，直接打字（可以用输入法）；Esc 或点框外结束。</source>
        <translation>Click to place a text box and type (input methods work); Esc or a click outside ends it.</translation>
    </message>
    <message>
        <source>用白板盖住屏幕；桌面上的笔迹保留，不画在白板上。</source>
        <translation>Covers the screen with a whiteboard; the ink on the desktop is kept and not drawn on the board.</translation>
    </message>
    <message>
        <source>用黑板盖住屏幕。</source>
        <translation>Covers the screen with a blackboard.</translation>
    </message>
    <message>
        <source>拖出一个矩形：框住的画面成为左上角的图片框，可以拖动，拉边或角放大。</source>
        <translation>Drag out a rectangle: what it frames becomes a picture in the top left corner that can be moved, and enlarged by its edges or corners.</translation>
    </message>
    <message>
        <source>把看到的画面保存为 BMP 或 PNG 图片。</source>
        <translation>Saves what is on screen as a BMP or PNG picture.</translation>
    </message>
    <message>
        <source>课堂工具：标注重点、播放、随机提问、班级和缺席。</source>
        <translation>Classroom tools: key point stamp, slides of points, random call, classes and absences.</translation>
    </message>
    <message>
        <source>在最后指点的位置盖上“重点”二字。</source>
        <translation>Stamps “Key point” where you last pointed.</translation>
    </message>
    <message>
        <source>在白色页面上逐页播放 classdata/import.txt 中的要点。</source>
        <translation>Shows the points in classdata/import.txt one page at a time on a white page.</translation>
    </message>
    <message>
        <source>选择一个文本文件，逐页播放其中的各项；“下一屏”时按确定继续，Esc 结束。</source>
        <translation>Chooses a text file and shows its items page by page; at “Next screen” press OK to go on, Esc to stop.</translation>
    </message>
    <message>
        <source>从班级名单中随机点名；一轮之内每人只点一次。</source>
        <translation>Calls a random student from the class list; nobody is called twice in a round.</translation>
    </message>
    <message>
        <source>选择标注重点和播放所用的字体。</source>
        <translation>Chooses the font of the key point stamp and of the shown points.</translation>
    </message>
    <message>
        <source>勾选后，每次采集的画面还另存为编号的 BMP 文件。</source>
        <translation>When ticked, each capture is also saved as a numbered BMP file.</translation>
    </message>
    <message>
        <source>选择一个名单文件作为班级名单（会记住）。</source>
        <translation>Chooses a list file as the class list (remembered).</translation>
    </message>
    <message>
        <source>勾选今天缺席的学生，点名时跳过（到午夜为止）。</source>
        <translation>Tick the students absent today; random calls skip them (until midnight).</translation>
    </message>
    <message>
        <source>立即开始新的一轮点名。</source>
        <translation>Starts a new round of calls now.</translation>
    </message>
    <message>
        <source>倒计时（1、3、5、10 分钟或任意时长）或正计时；大号数字可以拖动，最后 10 秒变红，到时闪烁并响铃。</source>
        <translation>Counts down (1, 3, 5, 10 minutes or any time) or up; the large digits can be dragged, turn red for the last 10 seconds, and flash and ring at the end.</translation>
    </message>
    <message>
        <source>选中并拖动一个笔迹或图形。</source>
        <translation>Picks and drags a stroke or shape.</translation>
    </message>
    <message>
        <source>撤销本页最近的一步。</source>
        <translation>Undoes the last step on this page.</translation>
    </message>
    <message>
        <source>使用说明和关于。</source>
        <translation>This guide and About.</translation>
    </message>
    <message>
        <source>打开这一页。</source>
        <translation>Opens this page.</translation>
    </message>
    <message>
        <source>显示关于画面。</source>
        <translation>Shows the About screen.</translation>
    </message>
    <message>
        <source>更多命令。</source>
        <translation>More commands.</translation>
    </message>
    <message>
        <source>重做刚才撤销的一步。</source>
        <translation>Redoes the step just undone.</translation>
    </message>
    <message>
        <source>拖动擦去笔迹；图形和文字框一碰到就整个擦去。</source>
        <translation>Drag to erase ink; a shape or text box is erased whole when touched.</translation>
    </message>
    <message>
        <source>半透明的荧光笔，下面的文字仍然清楚。</source>
        <translation>A see-through highlighter; the text beneath stays clear.</translation>
    </message>
    <message>
        <source>红点跟着指针，轨迹很快消失，不留笔迹。</source>
        <translation>A red dot follows the pointer; its trail fades quickly and leaves no ink.</translation>
    </message>
    <message>
        <source>把看到的画面复制到剪贴板。</source>
        <translation>Copies what is on screen to the clipboard.</translation>
    </message>
    <message>
        <source>让下面的幻灯片翻到上一页。</source>
        <translation>Turns the slide show beneath to the previous slide.</translation>
    </message>
    <message>
        <source>让下面的幻灯片翻到下一页。</source>
        <translation>Turns the slide show beneath to the next slide.</translation>
    </message>
    <message>
        <source>暂时让开，回到桌面；再次启动 Quorvel 就回来，笔迹保留。</source>
        <translation>Steps aside to the desktop; start Quorvel again to come back with the ink kept.</translation>
    </message>
    <message>
        <source>移到下一个屏幕；每个屏幕的笔迹各自保留。</source>
        <translation>Moves to the next screen; each screen keeps its own ink.</translation>
    </message>
    <message>
        <source>显示或隐藏有大按钮的工具栏。</source>
        <translation>Shows or hides the toolbar with large buttons.</translation>
    </message>
    <message>
        <source>除指针周围的圆圈外，屏幕都变暗；滚轮或 [ 和 ] 调大小，再按一次或 Esc 关闭。圈里照常书写。</source>
        <translation>Darkens the screen except a circle round the pointer; the wheel or [ and ] resize it, choose it again or press Esc to close. You can write in the circle as usual.</translation>
    </message>
    <message>
        <source>用幕布盖住屏幕，拖动它的边缘一点点露出下面的内容；再按一次或 Esc 收起。</source>
        <translation>Covers the screen with a curtain; drag its edge to reveal what is beneath bit by bit; choose it again or press Esc to put it away.</translation>
    </message>
    <message>
        <source>打开后，画得像直线、三角形、矩形、椭圆或箭头的笔画自动变成规整的图形（撤销可还原笔画）；不打开时，画完在终点停住半秒也会识别。</source>
        <translation>When on, strokes that look like a line, triangle, rectangle, ellipse or arrow become neat shapes (undo brings the stroke back); when off, holding still at the end of a stroke for half a second does the same.</translation>
    </message>
    <message>
        <source>在白板或黑板上，在当前页后面加一张空白板页（每页有自己的笔迹和撤销）。</source>
        <translation>On a whiteboard or blackboard, adds an empty board page after this one (each page has its own ink and undo).</translation>
    </message>
    <message>
        <source>白板或黑板的上一页。</source>
        <translation>The previous whiteboard or blackboard page.</translation>
    </message>
    <message>
        <source>白板或黑板的下一页。</source>
        <translation>The next whiteboard or blackboard page.</translation>
    </message>
    <message>
        <source>把这节课导出为一个 PDF（每张幻灯片一页，按第一次显示的顺序，然后是板页）和一个图片文件夹。</source>
        <translation>Exports this lesson as a PDF (a page per slide, in the order first shown, then the board pages) and a folder of pictures.</translation>
    </message>
    <message>
        <source>跟着指针的圆形放大镜，放大 2 倍；滚轮或 + 和 − 在 1.5 到 4 倍之间调整，Esc 关闭。</source>
        <translation>A round magnifier that follows the pointer at 2×; the wheel or + and − set 1.5× to 4×, Esc closes it.</translation>
    </message>
    <message>
        <source>结束程序。</source>
        <translation>Quits the program.</translation>
    </message>
    <message>
        <source>&lt;h1&gt;Quorvel 使用说明&lt;/h1&gt;&lt;p&gt;右键（或手指按住不动）打开命令菜单。Esc 关闭菜单、文字框和这一页。&lt;/p&gt;</source>
        <translation>&lt;h1&gt;Quorvel guide&lt;/h1&gt;&lt;p&gt;Right-click (or hold a finger still) to open the command menu. Esc closes the menu, a text box and this page.&lt;/p&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;菜单&lt;/h2&gt;&lt;table&gt;</source>
        <translation>&lt;h2&gt;Menu&lt;/h2&gt;&lt;table&gt;</translation>
    </message>
    <message>
        <source>&lt;h2&gt;按键&lt;/h2&gt;&lt;p&gt;菜单关着时也有效；文字框在输入时，按键都归文字框。&lt;/p&gt;&lt;table&gt;</source>
        <translation>&lt;h2&gt;Keys&lt;/h2&gt;&lt;p&gt;They work with the menu closed too; while you type in a text box, keys go to the text box.&lt;/p&gt;&lt;table&gt;</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>翻页键：交给下面的幻灯片（翻页器发出的也是这些键），批注随后回到新的一页上。</source>
        <translation>Page keys: passed to the slide show beneath (a presenter remote sends these too); the annotation then comes back over the new slide.</translation>
    </message>
    <message>
        <source>关闭菜单、文字框或这一页；从不交给幻灯片。</source>
        <translation>Closes the menu, a text box or this page; never passed to the slide show.</translation>
    </message>
    <message>
        <source>&lt;h2&gt;触摸&lt;/h2&gt;&lt;table&gt;</source>
        <translation>&lt;h2&gt;Touch&lt;/h2&gt;&lt;table&gt;</translation>
    </message>
    <message>
        <source>一个手指</source>
        <translation>One finger</translation>
    </message>
    <message>
        <source>像鼠标左键一样书写或使用当前工具。</source>
        <translation>Writes or uses the current tool, like the left mouse button.</translation>
    </message>
    <message>
        <source>按住不动 0.6 秒</source>
        <translation>Hold still for 0.6 s</translation>
    </message>
    <message>
        <source>在手指处打开菜单；抬起手指不选任何项，再点要的项。</source>
        <translation>Opens the menu at the finger; lifting the finger chooses nothing, then tap the item you want.</translation>
    </message>
    <message>
        <source>两指轻点</source>
        <translation>Two-finger tap</translation>
    </message>
    <message>
        <source>撤销一步。</source>
        <translation>Undoes a step.</translation>
    </message>
    <message>
        <source>三指轻点</source>
        <translation>Three-finger tap</translation>
    </message>
    <message>
        <source>重做一步。</source>
        <translation>Redoes a step.</translation>
    </message>
    <message>
        <source>触控笔</source>
        <translation>Stylus</translation>
    </message>
    <message>
        <source>笔尖书写，笔尾（橡皮端）擦除。</source>
        <translation>The tip writes, the tail (eraser end) erases.</translation>
    </message>
    <message>
        <source>&lt;h2&gt;文件&lt;/h2&gt;&lt;p&gt;数据文件夹：%1&lt;/p&gt;&lt;table&gt;</source>
        <translation>&lt;h2&gt;Files&lt;/h2&gt;&lt;p&gt;Data folder: %1&lt;/p&gt;&lt;table&gt;</translation>
    </message>
    <message>
        <source>“播放重点”的要点，一行一条。</source>
        <translation>The points for “Show points”, one a line.</translation>
    </message>
    <message>
        <source>班级名单（第一行是表头，不会点到）。</source>
        <translation>The class list (the first line is a header and never called).</translation>
    </message>
    <message>
        <source>每次点名记一行：时间、班级、姓名、轮次。</source>
        <translation>A line per call: time, class, name, round.</translation>
    </message>
    <message>
        <source>各班本轮点名的进度。</source>
        <translation>How far each class is in its round of calls.</translation>
    </message>
    <message>
        <source>0001.bmp、0002.bmp …</source>
        <translation>0001.bmp, 0002.bmp …</translation>
    </message>
    <message>
        <source>勾选“采集存储”后自动保存的采集画面。</source>
        <translation>Captures saved on their own while “Save captures” is ticked.</translation>
    </message>
    <message>
        <source>设置：选定的班级名单、工具栏的位置等。</source>
        <translation>Settings: the chosen class list, where the toolbar is, and so on.</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>打开后，用鼠标或手指书写也有笔锋：写得快笔画细，写得慢笔画粗，收笔处渐渐变尖。用有压感的手写笔时，粗细总是跟着压力变化。</source>
        <translation>When on, writing with the mouse or a finger gets a brush tip: fast strokes are thin, slow ones thick, and the end tapers to a point. A pen with pressure always follows the pressure.</translation>
    </message>
    <message>
        <source>打开后，触摸屏上每根手指各写一笔（最多 10 根），几位同学可以同时在板上书写；此时双指撤销、三指重做不起作用，长按仍打开菜单。再选一次关闭。</source>
        <translation>When on, every finger on the touch screen writes its own stroke (up to 10), so several students can write on the board at once; two-finger undo and three-finger redo are off, a long press still opens the menu. Choose it again to turn it off.</translation>
    </message>
    <message>
        <source>手掌</source>
        <translation>Palm</translation>
    </message>
    <message>
        <source>手掌或手侧贴在屏上（约 3 厘米以上，触摸屏报告接触大小时）像橡皮一样擦除，别的手指正在写的笔画照常。</source>
        <translation>A palm or the side of the hand on the screen (about 3 cm or more, where the panel reports contact size) erases like the eraser; another finger&apos;s stroke goes on.</translation>
    </message>
    <message>
        <source>多人书写</source>
        <translation>Several writers</translation>
    </message>
    <message>
        <source>“更多 → 多人书写”打开后，每根手指各写一笔，最多 10 根。</source>
        <translation>With “More → Several writers” on, every finger writes its own stroke, up to 10.</translation>
    </message>
    <message>
        <source>菜单、工具栏、提示行、这一页和随机提问、标注重点、播放的文字放大，适合投影（会记住）。</source>
        <translation>Enlarges the menu, the toolbar, the notice line, this page and the text of random calls, the key point stamp and shown points, for a projector (remembered).</translation>
    </message>
    <message>
        <source>平常的大小。</source>
        <translation>The usual size.</translation>
    </message>
    <message>
        <source>放大到 1.5 倍。</source>
        <translation>One and a half times as large.</translation>
    </message>
    <message>
        <source>放大到 2 倍。</source>
        <translation>Twice as large.</translation>
    </message>
</context>
<context>
    <name>Lesson</name>
    <message>
        <source>课堂已导出：%1（%2 页），图片在 %3</source>
        <translation>Lesson exported: %1 (%2 pages), pictures in %3</translation>
    </message>
    <message>
        <source>导出课堂失败：%1</source>
        <translation>Exporting the lesson failed: %1</translation>
    </message>
    <message>
        <source>导出课堂</source>
        <translation>Export lesson</translation>
    </message>
    <message>
        <source>已恢复上次课堂的批注</source>
        <translation>The last lesson&apos;s annotations are back</translation>
    </message>
    <message>
        <source>%1 第 %2/%3 页</source>
        <translation>%1 page %2/%3</translation>
    </message>
    <message>
        <source>黑板</source>
        <translation>Blackboard</translation>
    </message>
    <message>
        <source>白板</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>新页只用于白板和黑板</source>
        <translation>New pages are for the whiteboard and blackboard only</translation>
    </message>
    <message>
        <source>没有数据文件夹，课堂没有保存，无法导出</source>
        <translation>There is no data folder, so the lesson was not kept and cannot be exported</translation>
    </message>
    <message>
        <source>正在导出课堂，请稍候</source>
        <translation>The lesson is being exported, please wait</translation>
    </message>
    <message>
        <source> 课堂.pdf</source>
        <translation> lesson.pdf</translation>
    </message>
    <message>
        <source>PDF 文件|*.pdf</source>
        <translation>PDF files|*.pdf</translation>
    </message>
    <message>
        <source>正在导出课堂…</source>
        <translation>Exporting the lesson…</translation>
    </message>
</context>
<context>
    <name>LessonExport</name>
    <message>
        <source>这节课还没有可导出的页</source>
        <translation>This lesson has no pages to export yet</translation>
    </message>
    <message>
        <source>课堂 %1</source>
        <translation>Lesson %1</translation>
    </message>
    <message>
        <source>无法写入 PDF</source>
        <translation>Cannot write the PDF</translation>
    </message>
    <message>
        <source>第 %1/%2 页</source>
        <translation>Page %1/%2</translation>
    </message>
    <message>
        <source>导出已取消</source>
        <translation>Export cancelled</translation>
    </message>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
</context>
<context>
    <name>LessonFile</name>
    <message>
        <source>SQLite 驱动不可用</source>
        <translation>The SQLite driver is not available</translation>
    </message>
    <message>
        <source>不是本程序的课堂文件</source>
        <translation>Not a lesson file of this program</translation>
    </message>
    <message>
        <source>文件不存在或为空</source>
        <translation>The file does not exist or is empty</translation>
    </message>
    <message>
        <source>缺少 Qt 的 SQLite 驱动（libqt6sql6-sqlite）</source>
        <translation>Qt&apos;s SQLite driver (libqt6sql6-sqlite) is missing</translation>
    </message>
</context>
<context>
    <name>LessonOffer</name>
    <message>
        <source>恢复上次课堂的批注？</source>
        <translation>Bring back the last lesson&apos;s annotations?</translation>
    </message>
    <message>
        <source>恢复 (Ctrl+R)</source>
        <translation>Restore (Ctrl+R)</translation>
    </message>
    <message>
        <source>不恢复</source>
        <translation>Don&apos;t restore</translation>
    </message>
</context>
<context>
    <name>LessonSession</name>
    <message>
        <source>无法保存课堂记录：%1</source>
        <translation>Cannot save the lesson record: %1</translation>
    </message>
    <message>
        <source>缺少 Qt 的 SQLite 驱动（libqt6sql6-sqlite），课堂不会被保存</source>
        <translation>Qt&apos;s SQLite driver (libqt6sql6-sqlite) is missing; the lesson will not be kept</translation>
    </message>
    <message>
        <source>上次的课堂文件正被另一个程序使用，未恢复：%1</source>
        <translation>The last lesson file is in use by another program and was not restored: %1</translation>
    </message>
    <message>
        <source>上次的课堂文件不是本程序的课堂，已移到一旁：%1</source>
        <translation>The last lesson file is not a lesson of this program and was moved aside: %1</translation>
    </message>
    <message>
        <source>上次的课堂文件已损坏，已移到一旁：%1</source>
        <translation>The last lesson file was damaged and was moved aside: %1</translation>
    </message>
    <message>
        <source>课堂记录无法打开</source>
        <translation>The lesson record cannot be opened</translation>
    </message>
</context>
<context>
    <name>ListFile</name>
    <message>
        <source>无法读取文件“%1”。</source>
        <translation>Cannot read the file “%1”.</translation>
    </message>
    <message>
        <source>无法读取文件“%1”：%2</source>
        <translation>Cannot read the file “%1”: %2</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>this is not a regular file</translation>
    </message>
    <message>
        <source>文件“%1”超过 16 MB，没有载入。</source>
        <translation>The file “%1” is larger than 16 MB and was not loaded.</translation>
    </message>
</context>
<context>
    <name>ListReader</name>
    <message>
        <source>正在读取“%1”，请稍候……</source>
        <translation>Reading “%1”, please wait…</translation>
    </message>
    <message>
        <source>读取文件“%1”超过 %2 秒仍未完成，已放弃。</source>
        <translation>Reading the file “%1” took more than %2 seconds and was given up.</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>清除屏幕</source>
        <translation>Clear screen</translation>
    </message>
    <message>
        <source>画笔粗细</source>
        <translation>Pen width</translation>
    </message>
    <message>
        <source>最大</source>
        <translation>Largest</translation>
    </message>
    <message>
        <source>较大</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>一般</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>较小</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>最小</source>
        <translation>Smallest</translation>
    </message>
    <message>
        <source>画笔颜色</source>
        <translation>Pen colour</translation>
    </message>
    <message>
        <source>画笔类型</source>
        <translation>Pen type</translation>
    </message>
    <message>
        <source>曲线</source>
        <translation>Freehand</translation>
    </message>
    <message>
        <source>闭线</source>
        <translation>Polyline</translation>
    </message>
    <message>
        <source>直线</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>圆形</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>输入文字</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>白板</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>黑板</source>
        <translation>Blackboard</translation>
    </message>
    <message>
        <source>采集/放大</source>
        <translation>Capture/zoom</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>课堂管理</source>
        <translation>Classroom</translation>
    </message>
    <message>
        <source>标注重点</source>
        <translation>Key point stamp</translation>
    </message>
    <message>
        <source>播放重点</source>
        <translation>Show points</translation>
    </message>
    <message>
        <source>播放文件</source>
        <translation>Show file</translation>
    </message>
    <message>
        <source>随机提问</source>
        <translation>Random call</translation>
    </message>
    <message>
        <source>字体设置</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>采集存储</source>
        <translation>Save captures</translation>
    </message>
    <message>
        <source>选择班级…</source>
        <translation>Choose class…</translation>
    </message>
    <message>
        <source>缺席设置…</source>
        <translation>Absences…</translation>
    </message>
    <message>
        <source>重新开始本轮</source>
        <translation>Restart round</translation>
    </message>
    <message>
        <source>计时器…</source>
        <translation>Timer…</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>更多</source>
        <translation>More</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>橡皮擦</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>荧光笔</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>激光笔</source>
        <translation>Laser pointer</translation>
    </message>
    <message>
        <source>复制屏幕</source>
        <translation>Copy screen</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous slide</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next slide</translation>
    </message>
    <message>
        <source>桌面模式</source>
        <translation>Desktop mode</translation>
    </message>
    <message>
        <source>切换屏幕</source>
        <translation>Switch screen</translation>
    </message>
    <message>
        <source>工具栏</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>聚光灯</source>
        <translation>Spotlight</translation>
    </message>
    <message>
        <source>幕布</source>
        <translation>Curtain</translation>
    </message>
    <message>
        <source>放大镜</source>
        <translation>Magnifier</translation>
    </message>
    <message>
        <source>图形识别</source>
        <translation>Shape recognition</translation>
    </message>
    <message>
        <source>新页</source>
        <translation>New page</translation>
    </message>
    <message>
        <source>上一板页</source>
        <translation>Previous board page</translation>
    </message>
    <message>
        <source>下一板页</source>
        <translation>Next board page</translation>
    </message>
    <message>
        <source>导出课堂…</source>
        <translation>Export lesson…</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>未知错误</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>笔锋</source>
        <translation>Brush tip</translation>
    </message>
    <message>
        <source>多人书写</source>
        <translation>Several writers</translation>
    </message>
    <message>
        <source>显示大小</source>
        <translation>Display size</translation>
    </message>
    <message>
        <source>1.0倍</source>
        <translation>1.0×</translation>
    </message>
    <message>
        <source>1.5倍</source>
        <translation>1.5×</translation>
    </message>
    <message>
        <source>2.0倍</source>
        <translation>2.0×</translation>
    </message>
</context>
<context>
    <name>PageTurn</name>
    <message>
        <source>无法把翻页键送到幻灯片</source>
        <translation>Cannot pass the page key to the slide show</translation>
    </message>
</context>
<context>
    <name>Portal</name>
    <message>
        <source>

现在以白板开始，仍可书写和使用各项功能。</source>
        <translation>

Starting with a whiteboard now; writing and every feature still work.</translation>
    </message>
    <message>
        <source>无法截取屏幕：找不到会话 D-Bus 总线。
请在图形桌面会话中启动本程序（Debian 上需要 dbus-user-session 软件包）。</source>
        <translation>Cannot capture the screen: no session D-Bus bus was found.
Start this program in a graphical desktop session (on Debian it needs the dbus-user-session package).</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户服务（xdg-desktop-portal）没有运行。
请安装 xdg-desktop-portal 和与桌面对应的后端：GNOME 用 xdg-desktop-portal-gnome，KDE 用 xdg-desktop-portal-kde，sway 等 wlroots 桌面用 xdg-desktop-portal-wlr 和 xdg-desktop-portal-gtk，然后重新登录。</source>
        <translation>Cannot capture the screen: the desktop portal service (xdg-desktop-portal) is not running.
Install xdg-desktop-portal and the back-end for your desktop: xdg-desktop-portal-gnome for GNOME, xdg-desktop-portal-kde for KDE, xdg-desktop-portal-wlr and xdg-desktop-portal-gtk for sway and other wlroots desktops; then log in again.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户没有截图功能（org.freedesktop.portal.Screenshot）。
请安装与桌面对应的门户后端：GNOME 用 xdg-desktop-portal-gnome，KDE 用 xdg-desktop-portal-kde，sway 等 wlroots 桌面用 xdg-desktop-portal-wlr 和 xdg-desktop-portal-gtk，然后重新登录。</source>
        <translation>Cannot capture the screen: the desktop portal has no screenshot service (org.freedesktop.portal.Screenshot).
Install the portal back-end for your desktop: xdg-desktop-portal-gnome for GNOME, xdg-desktop-portal-kde for KDE, xdg-desktop-portal-wlr and xdg-desktop-portal-gtk for sway and other wlroots desktops; then log in again.</translation>
    </message>
    <message>
        <source>无法截取屏幕：截图请求被取消了。
下次启动时，请在桌面询问是否允许截图时选择“允许”。</source>
        <translation>Cannot capture the screen: the screenshot request was cancelled.
Next time, choose “Allow” when the desktop asks whether to allow screenshots.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面拒绝了截图请求（%1）。
请在桌面的隐私设置中允许本程序截图，或检查门户后端是否正常。</source>
        <translation>Cannot capture the screen: the desktop refused the screenshot request (%1).
Allow this program to take screenshots in the desktop&apos;s privacy settings, or check that the portal back-end works.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面门户没有及时回答截图请求。
请检查 xdg-desktop-portal 及其后端是否正常运行，必要时重新登录。</source>
        <translation>Cannot capture the screen: the desktop portal did not answer the screenshot request in time.
Check that xdg-desktop-portal and its back-end are running; log in again if needed.</translation>
    </message>
    <message>
        <source>无法截取屏幕：桌面询问“允许应用程序截图吗？”时选择了“拒绝”，桌面记住了这个回答。
要改为允许：在 GNOME“设置”的“隐私”中允许应用程序截图；若那里没有这一项，在终端运行下面的命令，下次启动本程序时桌面会再次询问，请选择“允许”：
gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore --object-path /org/freedesktop/impl/portal/PermissionStore --method org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot &apos;&apos;</source>
        <translation>Cannot capture the screen: “Deny” was chosen when the desktop asked “Allow Applications to Take Screenshots?”, and the desktop remembers that answer.
To allow it: allow applications to take screenshots under Privacy in GNOME Settings; if that item is not there, run the command below in a terminal, and the desktop asks again the next time this program starts; choose “Allow”:
gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore --object-path /org/freedesktop/impl/portal/PermissionStore --method org.freedesktop.impl.portal.PermissionStore.DeletePermission screenshot screenshot &apos;&apos;</translation>
    </message>
    <message>
        <source>无法截取屏幕：KDE 的桌面门户（xdg-desktop-portal-kde）缺少它截图所需的软件包，每次截图都会出错。
请安装：%1
（完整的 KDE Plasma 桌面自带这些软件包。）然后重新登录。</source>
        <translation>Cannot capture the screen: the KDE desktop portal (xdg-desktop-portal-kde) lacks packages it needs for screenshots, so every screenshot fails.
Install: %1
(A full KDE Plasma desktop comes with these packages.) Then log in again.</translation>
    </message>
    <message>
        <source>无法截取屏幕：读不出桌面门户给出的截图文件（%1）。
请检查门户后端是否正常，以及临时文件夹和“图片”文件夹是否可读。</source>
        <translation>Cannot capture the screen: the screenshot file the desktop portal gave cannot be read (%1).
Check that the portal back-end works and that the temporary folder and the Pictures folder can be read.</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>字体颜色</source>
        <translation>Font colour</translation>
    </message>
</context>
<context>
    <name>ReturnButton</name>
    <message>
        <source>回到 Quorvel 批注</source>
        <translation>Back to Quorvel</translation>
    </message>
</context>
<context>
    <name>RollCall</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>考勤数据还未建立！</source>
        <translation>There is no class list yet!</translation>
    </message>
    <message>
        <source>找不到班级名单“%1”。请用“选择班级…”重新选择。</source>
        <translation>The class list “%1” cannot be found. Choose it again with “Choose class…”.</translation>
    </message>
    <message>
        <source>全班同学今天都标为缺席，没有可以提问的人。可以在“缺席设置…”里修改。</source>
        <translation>The whole class is marked absent today, so there is nobody to call. Change it in “Absences…”.</translation>
    </message>
    <message>
        <source>随机提问：%1，第 %2 轮</source>
        <translation>Random call: %1, round %2</translation>
    </message>
    <message>
        <source>班级名单|*.txt;*.csv|所有文件|*</source>
        <translation>Class lists|*.txt;*.csv|All files|*</translation>
    </message>
    <message>
        <source>%1。这个班级只在本次使用，下次启动时不会记住。</source>
        <translation>%1. This class is used this time only and will not be remembered at the next start.</translation>
    </message>
    <message>
        <source>班级：%1，名单里还没有学生（第一行是标题）</source>
        <translation>Class: %1, no students in the list yet (the first line is the header)</translation>
    </message>
    <message>
        <source>班级：%1，%2 名学生</source>
        <translation>Class: %1, %2 students</translation>
    </message>
    <message>
        <source>班级名单里还没有学生。</source>
        <translation>There are no students in the class list yet.</translation>
    </message>
    <message>
        <source>全部出席</source>
        <translation>All present</translation>
    </message>
    <message>
        <source>今天缺席 %1 人，随机提问不会叫到他们</source>
        <translation>%1 absent today; random calls will skip them</translation>
    </message>
    <message>
        <source>%1：第 %2 轮开始，每人都可能被叫到</source>
        <translation>%1: round %2 begins; anyone may be called</translation>
    </message>
</context>
<context>
    <name>RollSession</name>
    <message>
        <source>无法建立文件夹“%1”</source>
        <translation>Cannot create the folder “%1”</translation>
    </message>
    <message>
        <source>无法写入“%1”：%2</source>
        <translation>Cannot write “%1”: %2</translation>
    </message>
    <message>
        <source>无法写入“%1”：这不是普通文件</source>
        <translation>Cannot write “%1”: it is not a regular file</translation>
    </message>
    <message>
        <source>点名记录没能保存（%1）。点名照常进行。</source>
        <translation>The call record could not be saved (%1). Calls go on as usual.</translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>桌面正在询问：“允许应用程序截图吗？”（Allow Applications to Take Screenshots?）
Quorvel 需要桌面截图作为批注的底图，请在那个对话框中选择“允许”。
Quorvel 会一直等您回答；选择“拒绝”则以白板开始。</source>
        <translation>The desktop is asking: “Allow Applications to Take Screenshots?”
Quorvel needs a screenshot of the desktop to annotate; choose “Allow” in that dialog.
Quorvel waits for your answer; “Deny” starts it with a whiteboard.</translation>
    </message>
    <message>
        <source>Quorvel 正在请求桌面截图，用作批注的底图。
如果桌面询问是否允许 Quorvel 截取屏幕，请选择“允许”。</source>
        <translation>Quorvel is asking the desktop for a screenshot to annotate.
If the desktop asks whether Quorvel may take a screenshot, choose “Allow”.</translation>
    </message>
    <message>
        <source>截屏请求</source>
        <translation>Screenshot request</translation>
    </message>
</context>
<context>
    <name>ScreenCommands</name>
    <message>
        <source>Quorvel 课堂屏幕批注项目</source>
        <translation>Quorvel classroom screen annotation</translation>
    </message>
    <message>
        <source>问题请通过项目的问题跟踪系统反馈 · 2026年12月发布</source>
        <translation>Report problems through the project&apos;s issue tracker · released December 2026</translation>
    </message>
    <message>
        <source>屏幕已复制到剪贴板</source>
        <translation>The screen was copied to the clipboard</translation>
    </message>
    <message>
        <source>无法使用剪贴板，屏幕未复制</source>
        <translation>The clipboard cannot be used; the screen was not copied</translation>
    </message>
</context>
<context>
    <name>SettingsFile</name>
    <message>
        <source>无法写入设置文件“%1”：%2</source>
        <translation>Cannot write the settings file “%1”: %2</translation>
    </message>
    <message>
        <source>无法创建设置文件夹“%1”</source>
        <translation>Cannot create the settings folder “%1”</translation>
    </message>
    <message>
        <source>设置没有移到“%1”：%2</source>
        <translation>The settings were not moved to “%1”: %2</translation>
    </message>
</context>
<context>
    <name>SlideShow</name>
    <message>
        <source>此桌面不能代为翻页：请直接翻页，再启动 Quorvel 回来</source>
        <translation>This desktop cannot turn slides for Quorvel: turn the slide yourself, then start Quorvel again to come back</translation>
    </message>
    <message>
        <source>设置文件里的返回键“%1”无法识别：请用屏幕边上的按钮返回</source>
        <translation>The return key “%1” in the settings file is not recognized: use the button at the screen&apos;s edge to come back</translation>
    </message>
    <message>
        <source>返回键 %1 已被其他程序占用：请用屏幕边上的按钮返回</source>
        <translation>The return key %1 is taken by another program: use the button at the screen&apos;s edge to come back</translation>
    </message>
</context>
<context>
    <name>SystemError</name>
    <message>
        <source>文件夹是只读的</source>
        <translation>the folder is read-only</translation>
    </message>
    <message>
        <source>磁盘已满</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>超出了磁盘配额</source>
        <translation>the disk quota is exceeded</translation>
    </message>
    <message>
        <source>没有写入权限</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>文件超过了允许的大小</source>
        <translation>the file is larger than allowed</translation>
    </message>
    <message>
        <source>文件夹不存在</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>路径中有一项不是文件夹</source>
        <translation>a part of the path is not a folder</translation>
    </message>
    <message>
        <source>读写磁盘时出错</source>
        <translation>an error reading or writing the disk</translation>
    </message>
</context>
<context>
    <name>Toolbar</name>
    <message>
        <source>画笔</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>选择颜色</source>
        <translation>Choose colour</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>黄色</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>画笔粗细</source>
        <translation>Pen width</translation>
    </message>
    <message>
        <source>橡皮擦</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>荧光笔</source>
        <translation>Highlighter</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>白板</source>
        <translation>Whiteboard</translation>
    </message>
    <message>
        <source>黑板</source>
        <translation>Blackboard</translation>
    </message>
    <message>
        <source>新页</source>
        <translation>New page</translation>
    </message>
    <message>
        <source>导出课堂</source>
        <translation>Export lesson</translation>
    </message>
    <message>
        <source>上一板页</source>
        <translation>Previous board page</translation>
    </message>
    <message>
        <source>下一板页</source>
        <translation>Next board page</translation>
    </message>
    <message>
        <source>清除屏幕</source>
        <translation>Clear screen</translation>
    </message>
    <message>
        <source>采集/放大</source>
        <translation>Capture/zoom</translation>
    </message>
    <message>
        <source>上一页</source>
        <translation>Previous slide</translation>
    </message>
    <message>
        <source>下一页</source>
        <translation>Next slide</translation>
    </message>
    <message>
        <source>随机提问</source>
        <translation>Random call</translation>
    </message>
    <message>
        <source>计时器</source>
        <translation>Timer</translation>
    </message>
    <message>
        <source>桌面模式</source>
        <translation>Desktop mode</translation>
    </message>
    <message>
        <source>菜单</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>收起工具栏</source>
        <translation>Collapse toolbar</translation>
    </message>
    <message>
        <source>拖动此处可停靠到左侧或右侧</source>
        <translation>Drag here to dock on the left or right</translation>
    </message>
    <message>
        <source>多人书写</source>
        <translation>Several writers</translation>
    </message>
</context>
</TS>
