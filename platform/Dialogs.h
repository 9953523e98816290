// The seam through which the program asks the teacher anything: colour, font, file
// names, messages, the page prompt and who is absent. The program uses Qt dialogs; tests script answers.
#pragma once

#include "Types.h"

#include <QString>
#include <QStringList>
#include <vector>

// The font a font dialog holds: what the classroom commands draw their texts with.
struct FontChoice {
    QString Name;
    int Size = 8; // points
    TColor Color = clBlack;
    TFontStyles Style = 0;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Each chooser starts from the value passed in and writes the choice back only
    // when the teacher confirms; it returns whether they did.
    virtual bool chooseColor(TColor &color) = 0;
    virtual bool chooseFont(FontChoice &font) = 0;
    // filter is "Description|*.ext", or several such pairs joined by '|'; defaultExt is
    // appended when the name has none. When saving with several filters, a name that
    // does not end in one of their extensions gets the chosen filter's extension.
    virtual bool openFile(const QString &filter, const QString &defaultExt, QString &fileName) = 0;
    virtual bool saveFile(const QString &filter, const QString &defaultExt, QString &fileName) = 0;
    // A plain message with an OK button.
    virtual void showMessage(const QString &text) = 0;
    // A message box with a caption and one OK button (errors).
    virtual void messageBox(const QString &text, const QString &caption) = 0;
    // The page prompt: true when confirmed with OK, false when closed or left with Esc.
    virtual bool pagePrompt(const QString &text) = 0;
    // Who is absent today: one check box per name, starting from `absent` (one mark
    // per name). "全部出席" clears every mark and confirms at once. The marks are
    // written back only when confirmed.
    virtual bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) = 0;
};

// Qt's own dialogs, parented to the overlay so they stay above it.
class QWidget;
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    bool chooseColor(TColor &color) override;
    bool chooseFont(FontChoice &font) override;
    bool openFile(const QString &filter, const QString &defaultExt, QString &fileName) override;
    bool saveFile(const QString &filter, const QString &defaultExt, QString &fileName) override;
    void showMessage(const QString &text) override;
    void messageBox(const QString &text, const QString &caption) override;
    bool pagePrompt(const QString &text) override;
    bool chooseAbsent(const QStringList &names, std::vector<bool> &absent) override;

private:
    QWidget *m_parent;
};

// The file an open dialog's answer means: the name as chosen when it exists (a file
// without an extension, or "notes" beside "notes.txt"), otherwise with the default
// extension added when it has none.
QString openedFileName(const QString &chosen, const QString &defaultExt);

// "Bitmap images|*.bmp" becomes "Bitmap images (*.bmp)".
QString toQtFilter(const QString &filter);
