// The whiteboard on a real rich-text box: formatting from its two bars, the
// Alt shortcuts and the colour swatches, on whole and mixed selections.
#include "media/Whiteboard.h"
#include "platform/widgets/AsxToolbar.h"

#include <QAccessible>
#include <QClipboard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QtTest>

namespace {

// Sets up one whiteboard per test: board formats the text in textBoard_txt and shows its bars and
// swatches on textBoard_pic. Positions in the text can be counted by hand: o, n, e are 0 to 2, the
// paragraph break is 3, t, w, o are 4 to 6, and 7 is the end.
struct Board {
    QWidget textBoard_pic;
    QTextEdit textBoard_txt;
    // Declared last because members are built in this order and the initialiser passes references
    // to both widgets. It is also destroyed first, while both still exist.
    Whiteboard board{textBoard_txt, textBoard_pic};

    // Two paragraphs, "one" and "two", everything selected.
    Board()
    {
        textBoard_txt.setPlainText(QStringLiteral("one\ntwo"));
        textBoard_txt.selectAll();
    }
    // Selects [from, to) of the text.
    void select(int from, int to)
    {
        QTextCursor c = textBoard_txt.textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        // textCursor() returns a copy, so the new selection counts only once it is set back. With
        // equal ends, as in select(7, 7), the caret moves and nothing is selected.
        textBoard_txt.setTextCursor(c);
    }
    QTextCharFormat charAt(int pos) const
    {
        QTextCursor c(textBoard_txt.document());
        // charFormat() describes the character before the cursor, so the cursor goes one past pos:
        // charAt(4) stands at 5 and reads the t. Asking for 3 would land at the start of the
        // second paragraph, where Qt answers for the character after the cursor instead.
        c.setPosition(pos + 1);
        return c.charFormat();
    }
    QTextBlock block(int n) const { return textBoard_txt.document()->findBlockByNumber(n); }
    // A paragraph with no alignment of its own reads as Qt::AlignLeft. The mask drops the vertical
    // bits so that the result compares equal to a plain horizontal flag.
    Qt::Alignment alignment(int n) const { return block(n).blockFormat().alignment() & Qt::AlignHorizontal_Mask; }
    void click(const QString &key)
    {
        (board.text1_TB->keys().contains(key) ? board.text1_TB : board.text2_TB)->click(key);
    }
};

} // namespace

// Qt Test runs a slot once for each row that the function of the same name plus _data adds. Each
// test builds a fresh Board, so no formatting carries over; the application clipboard is shared,
// and the cut test sets it before relying on it.
class TestWhiteboard : public QObject {
    Q_OBJECT
private slots:
    void design();
    void toggles_data();
    void toggles();
    void mixedSelectionSwitchesOn();
    void alignment_data();
    void alignment();
    void mixedAlignment();
    void bullets();
    void fontSize();
    void mixedSizesStayAsTheyAre();
    void cutClearsWholeBoard();
    void shortcuts_data();
    void shortcuts();
    void swatches_data();
    void swatches();
};

void TestWhiteboard::design()
{
    Board b;
    QCOMPARE(b.board.text1_TB->keys(), (QStringList{"bold", "italic", "under", "grow", "shrink"}));
    QCOMPARE(b.board.text2_TB->keys(), (QStringList{"bullets", "left", "center", "right", "cut"}));
    QCOMPARE(b.textBoard_txt.font().family(), QString("Times New Roman"));
    QCOMPARE(b.textBoard_txt.font().pointSizeF(), 26.25);
    // The bars and swatches lie inside the panel's 176 x 93 pixels.
    b.textBoard_pic.resize(176, 93);
    b.textBoard_pic.show();
    for (asxToolbar *bar : {b.board.text1_TB, b.board.text2_TB})
        for (const QString &key : bar->keys()) {
            QWidget *w = bar->buttonWidget(key);
            // A button's own position is relative to its parent, so mapTo brings it into the
            // panel's coordinates first.
            QVERIFY2(QRect(0, 0, 176, 93).contains(QRect(w->mapTo(&b.textBoard_pic, QPoint(0, 0)), w->size())),
                     qPrintable(key));
        }
    for (QWidget *w : {b.board.Picture5, b.board.Picture8})
        QVERIFY(QRect(0, 0, 176, 93).contains(w->geometry()));
    QAccessibleInterface *cut = QAccessible::queryAccessibleInterface(b.board.text2_TB->buttonWidget("cut"));
    QCOMPARE(cut->text(QAccessible::Name), QString("Cut"));
}

void TestWhiteboard::toggles_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("bold") << "bold";
    QTest::newRow("italic") << "italic";
    QTest::newRow("underline") << "under";
}

// Bold means exactly QFont::Bold, so a lighter or heavier weight counts as off. A key other than
// bold and italic is read as underline.
static bool has(const QString &key, const QTextCharFormat &f)
{
    if (key == u"bold")
        return f.fontWeight() == QFont::Bold;
    if (key == u"italic")
        return f.fontItalic();
    return f.fontUnderline();
}

void TestWhiteboard::toggles()
{
    QFETCH(QString, key);
    Board b;
    b.click(key);
    for (int pos : {0, 2, 4, 6})
        QVERIFY(has(key, b.charAt(pos)));
    b.click(key);
    for (int pos : {0, 2, 4, 6})
        QVERIFY(!has(key, b.charAt(pos)));
    // With nothing selected it is the next typed text that changes.
    b.select(7, 7);
    b.click(key);
    // The inserted text takes the cursor's current format: the x lands at position 7 with the
    // style on, while the o at 6 shows that the click did not reach back to existing text.
    b.textBoard_txt.insertPlainText("x");
    QVERIFY(has(key, b.charAt(7)));
    QVERIFY(!has(key, b.charAt(6)));
}

void TestWhiteboard::mixedSelectionSwitchesOn()
{
    Board b;
    b.select(0, 2);
    b.click("bold");
    // Now o and n are bold and the rest is not. The click must switch the whole selection on;
    // flipping each character would leave o and n plain.
    b.select(0, 7);
    b.click("bold");
    for (int pos : {0, 1, 2, 4, 6})
        QVERIFY2(b.charAt(pos).fontWeight() == QFont::Bold, qPrintable(QString::number(pos)));
}

// Rows start from two left-aligned paragraphs, both selected. A second click on center or right
// returns to left, so three clicks on center end centred again, while right on centred text
// switches straight over.
void TestWhiteboard::alignment_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("alignment");
    QTest::newRow("left on left does nothing") << QStringList{"left"} << int(Qt::AlignLeft);
    QTest::newRow("center") << QStringList{"center"} << int(Qt::AlignHCenter);
    QTest::newRow("center twice back to left") << QStringList{"center", "center"} << int(Qt::AlignLeft);
    QTest::newRow("center three times") << QStringList{"center", "center", "center"} << int(Qt::AlignHCenter);
    QTest::newRow("right") << QStringList{"right"} << int(Qt::AlignRight);
    QTest::newRow("right twice back to left") << QStringList{"right", "right"} << int(Qt::AlignLeft);
    QTest::newRow("center then right") << QStringList{"center", "right"} << int(Qt::AlignRight);
    QTest::newRow("right then left") << QStringList{"right", "left"} << int(Qt::AlignLeft);
}

void TestWhiteboard::alignment()
{
    QFETCH(QStringList, clicks);
    QFETCH(int, alignment);
    Board b;
    for (const QString &key : clicks)
        b.click(key);
    QCOMPARE(int(b.alignment(0)), alignment);
    QCOMPARE(int(b.alignment(1)), alignment);
}

void TestWhiteboard::mixedAlignment()
{
    // First paragraph centred, second right: "left" leaves both, "center"
    // and "right" set them all.
    for (const auto &[key, first, second] :
         {std::tuple{"left", Qt::AlignHCenter, Qt::AlignRight}, std::tuple{"center", Qt::AlignHCenter, Qt::AlignHCenter},
          std::tuple{"right", Qt::AlignRight, Qt::AlignRight}}) {
        Board b;
        b.select(0, 0);
        b.click("center");
        b.select(5, 5);
        b.click("right");
        // Takes in only n to w, part of each paragraph. Alignment belongs to whole paragraphs, so
        // touching both is enough.
        b.select(1, 6);
        b.click(key);
        QCOMPARE(b.alignment(0), Qt::Alignment(first));
        QCOMPARE(b.alignment(1), Qt::Alignment(second));
    }
}

void TestWhiteboard::bullets()
{
    Board b;
    b.click("bullets");
    // Both paragraphs must share one list rather than start two lists of one item. The first
    // operand keeps two null pointers from comparing equal.
    QVERIFY(b.block(0).textList() && b.block(0).textList() == b.block(1).textList());
    QCOMPARE(b.block(0).textList()->format().style(), QTextListFormat::ListDisc);
    b.click("bullets");
    for (int n : {0, 1}) {
        QVERIFY(!b.block(n).textList());
        // Back at the margin it had before the bullet.
        QCOMPARE(b.block(n).blockFormat().indent(), 0);
    }
    // One bulleted paragraph in the selection: the toggle bullets both.
    b.select(0, 0);
    b.click("bullets");
    b.textBoard_txt.selectAll();
    b.click("bullets");
    QVERIFY(b.block(0).textList() && b.block(1).textList());
}

void TestWhiteboard::fontSize()
{
    Board b;
    b.click("grow");
    // fontPointSize() gives 0 when the format stores no size, so these values show that the
    // buttons write an explicit one: 26.25 + 4 = 30.25, and back again.
    QCOMPARE(b.charAt(4).fontPointSize(), 30.25);
    b.click("shrink");
    QCOMPARE(b.charAt(4).fontPointSize(), 26.25);
    // Down by 4 at each click until a size no font can have: then it stays.
    const QList<double> sizes = {22.25, 18.25, 14.25, 10.25, 6.25, 2.25, 2.25, 2.25};
    // Six clicks take 26.25 down to 2.25; a seventh would give -1.75, so the size stays where it
    // is.
    for (double size : sizes) {
        b.click("shrink");
        QCOMPARE(b.charAt(0).fontPointSize(), size);
        QCOMPARE(b.textBoard_txt.toPlainText(), QString("one\ntwo"));
    }
}

void TestWhiteboard::mixedSizesStayAsTheyAre()
{
    Board b;
    b.select(0, 3);
    b.click("grow");
    // The selection now mixes 30.25 in the first word with the default in the second. There is no
    // single size to step from, so both buttons leave it alone.
    b.textBoard_txt.selectAll();
    b.click("grow");
    b.click("shrink");
    QCOMPARE(b.charAt(0).fontPointSize(), 30.25);
    const double rest = b.charAt(4).fontPointSize();
    // A 0 means that the format stores no size and the box's own 26.25 font applies, so either
    // value means the second word was not resized.
    QVERIFY(rest == 0 || rest == 26.25);
}

void TestWhiteboard::cutClearsWholeBoard()
{
    Board b;
    QApplication::clipboard()->setText("kept");
    // Only a caret, no selection: cut still empties the whole board and, unlike an ordinary cut,
    // leaves the clipboard as it was.
    b.select(2, 2);
    b.click("cut");
    QCOMPARE(b.textBoard_txt.toPlainText(), QString());
    QCOMPARE(QApplication::clipboard()->text(), QString("kept"));
}

void TestWhiteboard::shortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("effect");  // "" for none
    QTest::newRow("Alt+B bold") << int(Qt::Key_B) << int(Qt::AltModifier) << "bold";
    QTest::newRow("Alt+I italic") << int(Qt::Key_I) << int(Qt::AltModifier) << "italic";
    QTest::newRow("Alt+U underline") << int(Qt::Key_U) << int(Qt::AltModifier) << "under";
    QTest::newRow("Alt+C centre") << int(Qt::Key_C) << int(Qt::AltModifier) << "center";
    QTest::newRow("Alt+R right") << int(Qt::Key_R) << int(Qt::AltModifier) << "right";
    QTest::newRow("Alt+Shift+B nothing") << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Alt+B nothing") << int(Qt::Key_B) << int(Qt::AltModifier | Qt::ControlModifier) << "";
    QTest::newRow("Alt+L no shortcut for left") << int(Qt::Key_L) << int(Qt::AltModifier) << "";
}

void TestWhiteboard::shortcuts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, effect);
    Board b;
    QTest::keyClick(&b.textBoard_txt, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // An Alt key types no letter over the selection it formats.
    QCOMPARE(b.textBoard_txt.toPlainText(), QString("one\ntwo"));
    // An effect that is empty or names an alignment equals none of the three keys, so those rows
    // expect all three styles to be off.
    for (int pos : {0, 6})
        for (const char *k : {"bold", "italic", "under"})
            QCOMPARE(has(k, b.charAt(pos)), effect == k);
    const Qt::Alignment a = effect == u"center" ? Qt::AlignHCenter : effect == u"right" ? Qt::AlignRight : Qt::AlignLeft;
    QCOMPARE(b.alignment(0), a);
    QCOMPARE(b.alignment(1), a);
    // Keys without Alt still type.
    QTest::keyClick(&b.textBoard_txt, Qt::Key_X);
    QCOMPARE(b.textBoard_txt.toPlainText(), QString("x"));
}

void TestWhiteboard::swatches_data()
{
    QTest::addColumn<QString>("swatch");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("black") << "Picture5" << QColor(0, 0, 0);
    QTest::newRow("blue") << "Picture6" << QColor(0, 0, 192);
    QTest::newRow("green") << "Picture7" << QColor(0, 192, 0);
    QTest::newRow("red") << "Picture8" << QColor(255, 0, 0);
}

void TestWhiteboard::swatches()
{
    QFETCH(QString, swatch);
    QFETCH(QColor, colour);
    Board b;
    // Everything is selected here, so the whole text gets a colour that none of the swatches has.
    // A match with the swatch's colour later can then come only from choosing it.
    b.textBoard_txt.setTextColor(QColor(1, 2, 3));
    b.select(4, 7);
    auto *w = b.textBoard_pic.findChild<QWidget *>(swatch);
    QVERIFY(w);
    QCOMPARE(w->size(), QSize(17, 17));
    QTest::mouseClick(w, Qt::LeftButton);
    QCOMPARE(b.charAt(5).foreground().color(), colour);
    QVERIFY(b.charAt(1).foreground().color() != colour || colour == QColor(0, 0, 0));

    // From the keyboard: Tab reaches the swatch, Space chooses it.
    QVERIFY(w->focusPolicy() & Qt::TabFocus);
    // The second word is still selected, so this removes the colour that the mouse click gave it.
    // Without it the check after Space would pass even if the key did nothing.
    b.textBoard_txt.setTextColor(QColor(1, 2, 3));
    b.select(4, 7);
    QTest::keyClick(w, Qt::Key_Space);
    QCOMPARE(b.charAt(5).foreground().color(), colour);
}

QTEST_MAIN(TestWhiteboard)
#include "tst_whiteboard.moc"
