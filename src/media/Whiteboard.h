#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class QTextEdit;
class QWidget;
class asxToolbar;

// The whiteboard: the rich-text board `textBoard_txt` on the stage and its
// controls in `textBoard_pic` (character bar, paragraph bar, four colour
// swatches). Only the selection's formatting changes; nothing is saved.
class Whiteboard : public QObject {
    Q_OBJECT
public:
    Whiteboard(QTextEdit &textBoard_txt, QWidget &textBoard_pic, QObject *parent = nullptr);

    // 0 bold, 1 italic, 2 underline, 3 bullet (toggles); 4 left; 5 centre or
    // back to left; 6 right or back to left. Other values do nothing.
    void ApplyBoardFormat(int action);
    void text1_TB_ButtonClick(const QString &key);
    void text2_TB_ButtonClick(const QString &key);
    // keyCode: the key's upper-case letter code; shift: 1 Shift, 2 Ctrl, 4 Alt.
    void textBoard_txt_KeyDown(int keyCode, int shift);
    void swatchClick(QWidget *swatch);

    QTextEdit &textBoard_txt;
    asxToolbar *text1_TB = nullptr;
    asxToolbar *text2_TB = nullptr;
    QWidget *Picture5 = nullptr;  // black
    QWidget *Picture6 = nullptr;  // blue
    QWidget *Picture7 = nullptr;  // green
    QWidget *Picture8 = nullptr;  // red

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stepFontSize(double delta);
};
