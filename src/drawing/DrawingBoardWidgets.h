#pragma once

#include <QObject>
#include <QWidget>

#include <array>

class DrawingBoard;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// The board surface on the stage: shows the board's image and hands its
// mouse and key events to the board, with the text box, the floating
// selection and the Bezier handles on it.
class PaintBoardView : public QWidget {
    Q_OBJECT
public:
    PaintBoardView(DrawingBoard &board, QWidget *parent);

    void sync();
    // The stage shows and hides the board by media type; the board keeps it.
    void setVisible(bool visible) override;
    QLineEdit *txtText = nullptr;
    QLabel *lblTextSize = nullptr;
    QWidget *picSelect = nullptr;
    std::array<QWidget *, 4> imgBezier{};

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;
    void keyReleaseEvent(QKeyEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int border() const;
    void syncTextBox();
    DrawingBoard &m_board;
    bool m_syncing = false;
    quint32 m_shownBack = ~0u, m_shownFore = ~0u;
};

// The drawing panel's controls, made inside the host panel Picture2 at
// their design places (in twips): tool buttons, "Erase All", the width and
// fill pickers, the palette with the two swatches, and the backgrounds.
class DrawingPanel : public QObject {
    Q_OBJECT
public:
    DrawingPanel(DrawingBoard &board, QWidget *picture2);

    void sync();

    QWidget *fraTools = nullptr;
    std::array<QToolButton *, 18> optTools{};
    QToolButton *Command2 = nullptr;
    QWidget *fraOptDot = nullptr;
    QWidget *fraOptFill = nullptr;
    QWidget *Picture3 = nullptr;
    QWidget *fraColor = nullptr;
    std::array<QLabel *, 26> lblColor{};
    QLabel *lblForeColor = nullptr;
    QLabel *lblFillColor = nullptr;
    QRadioButton *Option1 = nullptr; // "Grid"
    QRadioButton *Option2 = nullptr; // "Squares"
    QRadioButton *Option3 = nullptr; // "XY Axis"
    QRadioButton *Option4 = nullptr; // "Blank"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DrawingBoard &m_board;
    QButtonGroup *m_toolGroup = nullptr;
    QButtonGroup *m_backgroundGroup = nullptr;
};

// Both halves of the board's window side, kept in step with the board.
class DrawingBoardUi : public QObject {
    Q_OBJECT
public:
    DrawingBoardUi(DrawingBoard &board, QWidget *stage, QWidget *picture2);
    PaintBoardView *picPaint;
    DrawingPanel *panel;
};

// Mouse buttons and keys as the board's handlers number them.
int boardButton(Qt::MouseButton button);
int boardButtons(Qt::MouseButtons buttons);
int boardShift(Qt::KeyboardModifiers modifiers);
int boardKeyCode(int qtKey);
