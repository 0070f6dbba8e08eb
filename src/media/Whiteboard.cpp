/*
 * Formats the text of a rich text board from two toolbars, Alt shortcuts and colour swatches.
 * Toolbar keys and shortcuts become numbered actions in ApplyBoardFormat, which reads the
 * selection's present state through the helper functions and sets or toggles it; font size and
 * colour have their own methods. The changes to characters and alignment are merged, so properties
 * they do not name stay as they are. No formatting state is kept here: each command reads the
 * board afresh, and the event filter brings in its keys and the swatches' clicks.
 */
#include "Whiteboard.h"

#include "PanelArt.h"
#include "platform/widgets/ImageBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

#include <algorithm>
#include <functional>

namespace {

constexpr int PanelWidth = 176;  // 2640 twips
// Lies outside the alignment values 0 to 3, so a comparison with any of them fails.
constexpr int Mixed = -1;

// The character formats under the selection; with none, the format the next
// typed character gets.
QList<QTextCharFormat> selectedFormats(const QTextEdit &board)
{
    const QTextCursor c = board.textCursor();
    if (!c.hasSelection())
        return {board.currentCharFormat()};
    QList<QTextCharFormat> formats;
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    // Each fragment is a run of text in one format, and it counts when it overlaps the selection.
    // For a selection from 3 to 5, a run covering 0 to 3 only touches the start and is left out,
    // while one covering 2 to 4 is taken.
    for (QTextBlock b = board.document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() + f.length() > start && f.position() < end)
                formats << f.charFormat();
        }
    }
    // A selection can hold no text run, for instance only the break between two empty paragraphs.
    // The list must still not be empty: allHave would read true from nothing, and stepFontSize
    // would have no size.
    if (formats.isEmpty())
        formats << c.charFormat();
    return formats;
}

// The paragraphs the selection touches.
QList<QTextBlock> selectedBlocks(const QTextEdit &board)
{
    const QTextCursor c = board.textCursor();
    QList<QTextBlock> blocks;
    // The paragraph holding the end is included even when the selection stops at its very start.
    // Without a selection, start and end are both the caret, which gives its one paragraph.
    const QTextBlock last = board.document()->findBlock(c.selectionEnd());
    for (QTextBlock b = board.document()->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        blocks << b;
        if (b == last)
            break;
    }
    return blocks;
}

// A mixed selection reads as false.
bool allHave(const QTextEdit &board, const std::function<bool(const QTextCharFormat &)> &has)
{
    for (const QTextCharFormat &f : selectedFormats(board))
        if (!has(f))
            return false;
    return true;
}

bool bulleted(const QTextBlock &b)
{
    // Only the disc style counts, so a paragraph in a numbered list reads as not bulleted.
    return b.textList() && b.textList()->format().style() == QTextListFormat::ListDisc;
}

// 0 left, 1 right, 2 centre, 3 justified; Mixed when the paragraphs differ.
int alignmentOf(const QTextEdit &board)
{
    int value = Mixed;
    bool first = true;
    for (const QTextBlock &b : selectedBlocks(board)) {
        // The mask removes vertical flags. Whatever is then neither centred, right nor justified,
        // including no flag at all, reads as 0.
        const Qt::Alignment a = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
        const int v = (a & Qt::AlignHCenter) ? 2 : (a & (Qt::AlignRight | Qt::AlignTrailing)) ? 1
                                                                                                 : (a & Qt::AlignJustify) ? 3 : 0;
        if (first)
            value = v;
        else if (v != value)
            return Mixed;
        first = false;
    }
    return value;
}

void setAlignment(QTextEdit &board, int value)
{
    QTextBlockFormat f;
    // Only 1 and 2 are told apart and all else becomes left, so 3 cannot be used here to justify
    // text.
    f.setAlignment(value == 1 ? Qt::AlignRight : value == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    QTextCursor c = board.textCursor();
    // The merge reaches every paragraph the selection touches and changes nothing but the
    // alignment, so indents and lists remain.
    c.mergeBlockFormat(f);
}

void setBullet(QTextEdit &board, bool on)
{
    QTextCursor c = board.textCursor();
    if (on) {
        c.createList(QTextListFormat::ListDisc);
        return;
    }
    // The paragraphs are collected before the loop, so taking one out of its list does not disturb
    // the walk.
    for (const QTextBlock &b : selectedBlocks(board)) {
        QTextList *list = b.textList();
        if (!list)
            continue;
        // Out of the list, the paragraph goes back to where it stood before,
        // not indented by the list's step.
        const int indent = b.blockFormat().indent();
        list->remove(b);
        // The format is read again after the removal, because a copy taken earlier would still
        // name the list and put the paragraph back into it. remove() adds the list's indent to the
        // paragraph's, so 0 in a list of indent 1 would otherwise end as 1.
        QTextBlockFormat f = b.blockFormat();
        f.setIndent(indent);
        QTextCursor(b).setBlockFormat(f);
    }
}

QWidget *swatch(QWidget &panel, const char *name, const QString &accessibleName, QColor colour, int index)
{
    auto *w = new QWidget(&panel);
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessibleName);
    // A plain QWidget does not paint its own background without this. The colour sits in the
    // Window role, where swatchClick reads it back.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    // A step of 21 leaves 4 pixels between swatches; the last, index 3, runs from 67 to 84.
    w->setGeometry(4 + index * 21, 72, 17, 17);  // 255 x 255 twips at the panel's top 1080
    w->setCursor(Qt::PointingHandCursor);
    // Reached with Tab and chosen with Space or Enter; a click leaves the
    // focus in the board.
    w->setFocusPolicy(Qt::TabFocus);
    return w;
}

} // namespace

// The board is held by reference and not owned, so it must outlive this object. The toolbars and
// swatches belong to textBoard_pic and are deleted with it.
Whiteboard::Whiteboard(QTextEdit &board, QWidget &textBoard_pic, QObject *parent)
    : QObject(parent), textBoard_txt(board)
{
    QFont font(QStringLiteral("Times New Roman"));
    // The size must be given in points: stepFontSize falls back on the default font's point size,
    // which would be -1 for a font set in pixels.
    font.setPointSizeF(26.25);
    textBoard_txt.setFont(font);
    textBoard_txt.setAcceptRichText(true);
    textBoard_txt.installEventFilter(this);

    text1_TB = new asxToolbar(&textBoard_pic);
    text1_TB->setObjectName(QStringLiteral("text1_TB"));
    text1_TB->setIconSize(18);
    text1_TB->setButtons({
        PanelArt::button(QStringLiteral("bold"), QStringLiteral("Bold"), 18),
        PanelArt::button(QStringLiteral("italic"), QStringLiteral("Italic"), 18),
        PanelArt::button(QStringLiteral("under"), QStringLiteral("Underline"), 18),
        PanelArt::button(QStringLiteral("grow"), QStringLiteral("Grow font"), 18),
        PanelArt::button(QStringLiteral("shrink"), QStringLiteral("Shrink font"), 18),
    });
    text1_TB->setGeometry(0, 0, PanelWidth, 32);
    connect(text1_TB, &asxToolbar::ButtonClick, this, [this](int, const QString &key) { text1_TB_ButtonClick(key); });

    text2_TB = new asxToolbar(&textBoard_pic);
    text2_TB->setObjectName(QStringLiteral("text2_TB"));
    text2_TB->setIconSize(18);
    text2_TB->setButtons({
        PanelArt::button(QStringLiteral("bullets"), QStringLiteral("Bullets"), 18),
        PanelArt::button(QStringLiteral("left"), QStringLiteral("Align text left"), 18),
        PanelArt::button(QStringLiteral("center"), QStringLiteral("Center text"), 18),
        PanelArt::button(QStringLiteral("right"), QStringLiteral("Align text right"), 18),
        PanelArt::button(QStringLiteral("cut"), QStringLiteral("Cut"), 18),
    });
    text2_TB->setGeometry(0, 34, PanelWidth, 32);
    connect(text2_TB, &asxToolbar::ButtonClick, this, [this](int, const QString &key) { text2_TB_ButtonClick(key); });

    Picture5 = swatch(textBoard_pic, "Picture5", QStringLiteral("Black"), QColor(0, 0, 0), 0);
    Picture6 = swatch(textBoard_pic, "Picture6", QStringLiteral("Blue"), QColor(0, 0, 192), 1);
    Picture7 = swatch(textBoard_pic, "Picture7", QStringLiteral("Green"), QColor(0, 192, 0), 2);
    Picture8 = swatch(textBoard_pic, "Picture8", QStringLiteral("Red"), QColor(255, 0, 0), 3);
    for (QWidget *w : {Picture5, Picture6, Picture7, Picture8})
        w->installEventFilter(this);
}

// Actions are 0 bold, 1 italic, 2 underline, 3 bullets, 4 left, 5 centre and 6 right; other
// numbers do nothing. For 0 to 3 a partly formatted selection counts as unformatted, so the first
// use applies the format to all of it and the second removes it.
void Whiteboard::ApplyBoardFormat(int action)
{
    QTextCharFormat f;
    switch (action) {
    case 0:
        // Any weight above Normal counts as bold, so demi-bold text also goes back to Normal here.
        f.setFontWeight(allHave(textBoard_txt, [](const QTextCharFormat &c) { return c.fontWeight() > QFont::Normal; })
                            ? QFont::Normal
                            : QFont::Bold);
        textBoard_txt.mergeCurrentCharFormat(f);
        break;
    case 1:
        f.setFontItalic(!allHave(textBoard_txt, [](const QTextCharFormat &c) { return c.fontItalic(); }));
        textBoard_txt.mergeCurrentCharFormat(f);
        break;
    case 2:
        f.setFontUnderline(!allHave(textBoard_txt, [](const QTextCharFormat &c) { return c.fontUnderline(); }));
        textBoard_txt.mergeCurrentCharFormat(f);
        break;
    case 3: {
        const QList<QTextBlock> blocks = selectedBlocks(textBoard_txt);
        setBullet(textBoard_txt, !std::all_of(blocks.begin(), blocks.end(), bulleted));
        break;
    }
    case 4: {
        // A mixed alignment equals no number and is left as it is.
        const int a = alignmentOf(textBoard_txt);
        // Left is the resting state, so there is nothing to toggle back to. Justified text, value
        // 3, does become left.
        if (a != Mixed && a != 0)
            setAlignment(textBoard_txt, 0);
        break;
    }
    case 5:
        // Centring centred text returns it to the left through action 4. Paragraphs of mixed
        // alignment do not equal 2, so they are all centred; action 6 works the same way for the
        // right.
        if (alignmentOf(textBoard_txt) == 2)
            ApplyBoardFormat(4);
        else
            setAlignment(textBoard_txt, 2);
        break;
    case 6:
        if (alignmentOf(textBoard_txt) == 1)
            ApplyBoardFormat(4);
        else
            setAlignment(textBoard_txt, 1);
        break;
    default:
        break;
    }
}

// Changes the size only when the whole selection shares one: 26.25 grows to 30.25. Text of 4
// points is not shrunk, since 4 - 4 leaves 0.
void Whiteboard::stepFontSize(double delta)
{
    const double fallback = textBoard_txt.document()->defaultFont().pointSizeF();
    double size = -1;
    for (const QTextCharFormat &f : selectedFormats(textBoard_txt)) {
        // A format without a size of its own reports 0, and such text is shown in the document's
        // default size.
        const double s = f.fontPointSize() > 0 ? f.fontPointSize() : fallback;
        // -1 means no size has been seen yet. Sizes are compared loosely because they are
        // floating-point values, and selectedFormats returns at least one format, so size is set
        // once the loop ends.
        if (size >= 0 && !qFuzzyCompare(s, size))
            return;  // a selection of mixed sizes has no size to step from
        size = s;
    }
    const double next = size + delta;
    if (next <= 0)
        return;  // no font has such a size; the text stays as it was
    QTextCharFormat f;
    f.setFontPointSize(next);
    textBoard_txt.mergeCurrentCharFormat(f);
}

void Whiteboard::text1_TB_ButtonClick(const QString &key)
{
    if (key == u"bold")
        ApplyBoardFormat(0);
    else if (key == u"italic")
        ApplyBoardFormat(1);
    else if (key == u"under")
        ApplyBoardFormat(2);
    else if (key == u"grow")
        stepFontSize(4);
    else if (key == u"shrink")
        stepFontSize(-4);
}

void Whiteboard::text2_TB_ButtonClick(const QString &key)
{
    if (key == u"bullets")
        ApplyBoardFormat(3);
    else if (key == u"left")
        ApplyBoardFormat(4);
    else if (key == u"center")
        ApplyBoardFormat(5);
    else if (key == u"right")
        ApplyBoardFormat(6);
    else if (key == u"cut")
        textBoard_txt.clear();  // the whole board, selection or not; the clipboard is left alone
}

void Whiteboard::textBoard_txt_KeyDown(int keyCode, int shift)
{
    // The mask must equal 4 exactly, so another modifier held as well stops the shortcut.
    if (shift != 4)
        return;
    // Qt's codes for letter keys are the ASCII capitals, so the event filter can pass key() on
    // unchanged.
    switch (keyCode) {
    case 66: ApplyBoardFormat(0); break;  // B
    case 73: ApplyBoardFormat(1); break;  // I
    case 85: ApplyBoardFormat(2); break;  // U
    case 67: ApplyBoardFormat(5); break;  // C
    case 82: ApplyBoardFormat(6); break;  // R
    default: break;
    }
}

void Whiteboard::swatchClick(QWidget *swatch)
{
    if (!swatch)
        return;
    QTextCharFormat f;
    // The colour comes from the swatch's own palette, so what is shown and what is applied cannot
    // differ, and a further swatch needs no case here. Without a selection it applies to the text
    // typed next.
    f.setForeground(swatch->palette().color(QPalette::Window));
    textBoard_txt.mergeCurrentCharFormat(f);
}

bool Whiteboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &textBoard_txt && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers m = key->modifiers();
        const int shift = vbShiftState(m);
        // This runs before the board sees the key, so the selection is still intact when the
        // format is applied.
        textBoard_txt_KeyDown(key->key(), shift);
        // Alt with a letter is a command, never typing: the letter would
        // replace the very selection it was meant to format.
        const QString text = key->text();
        // Printable keys with Alt are swallowed even when no command belongs to them. Keys without
        // printable text, such as the arrows, go on to the board.
        if ((m & Qt::AltModifier) && !text.isEmpty() && text.at(0).isPrint())
            return true;
    } else if (watched == Picture5 || watched == Picture6 || watched == Picture7 || watched == Picture8) {
        if (event->type() == QEvent::MouseButtonRelease) {
            swatchClick(static_cast<QWidget *>(watched));
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                swatchClick(static_cast<QWidget *>(watched));
                // Consumed here, since a key the swatch does not handle would travel on to its
                // parent widget. Other keys, Tab among them, take the usual path.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
