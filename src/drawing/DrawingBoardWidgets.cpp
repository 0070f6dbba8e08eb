/*
 * Binds Qt widgets to a DrawingBoard in both directions. Mouse, key, focus and resize events are
 * turned into the board's own units, button numbers and key codes and passed to its event
 * handlers; what changes in the model comes back through the board's callbacks, which repaint the
 * widgets or copy its state into them. The model is the authority: sync() overwrites widget state
 * from it, so a lasting change has to be made in the board. The widgets keep references to the
 * board and the callbacks keep raw pointers to the widgets, so the board must outlive the widgets
 * and must not call back after they are gone.
 */
#include "drawing/DrawingBoardWidgets.h"

#include "drawing/DrawingBoard.h"
#include "drawing/ToolPictures.h"

#include "core/Units.h"
#include "platform/widgets/ImageBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Board colours hold red in the low byte, as in 0xFFC6C9 for RGB(201, 198, 255), the reverse of
// QColor's order, so toRgb() has to come between them.
QColor colour(quint32 value) { return QColor::fromRgb(PaintSurface::toRgb(value)); }

void placeTwips(QWidget *w, double left, double top, double width, double height)
{
    w->setGeometry(twipsRect(left, top, width, height));
}

// Indexed by DrawingBoard::Tool, as are the button positions and optTools; the order of all of
// them must stay the same.
const char *const toolTips[18] = {
    "Select Area", "Pick Color", "Eraser", "Fill", "Pencil", "Line", "Rectangle", "Ellipse", "Text",
    "Arrow", "Air Brush", "Rounded Rectangle", "Polygon", "Curve", "Filter Brush", "Zoom", "Brush", "Hand"};

// Shrinks a caption's type until the text shows whole in its design width.
void fitCaption(QAbstractButton *b, int width)
{
    // Sizes are tried from 11 pixels downwards and the first that fits stays. If none fits, the
    // button keeps 7 pixels and its text may still be cut.
    QFont f = b->font();
    for (int px = 11; px >= 7; --px) {
        f.setPixelSize(px);
        b->setFont(f);
        if (b->sizeHint().width() <= width)
            break;
    }
}

// A grey frame whose content is drawn by a callback. The callback reads the board at paint time,
// so update() is enough to show a changed model and no copy of the state has to be kept in step.
class SwatchFrame : public QWidget {
public:
    SwatchFrame(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(224, 224, 224));
        m_paint(p);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// Shows a PaintSurface that it does not own, one image pixel to one widget pixel. The surface is
// held by reference and must live as long as the view.
class SurfaceView : public QWidget {
public:
    SurfaceView(QWidget *parent, const PaintSurface &surface) : QWidget(parent), m_surface(surface) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(QPoint(0, 0), m_surface.Image(), QRect(0, 0, m_surface.width(), m_surface.height()));
    }

private:
    const PaintSurface &m_surface;
};

} // namespace

// Both Enter keys become 13 and Escape 27. Other keys keep Qt's value, which equals the ASCII code
// for capital letters and digits (Key_A is 65) but is a large number for keys such as the arrows,
// so a handler cannot compare those with small codes.
int boardKeyCode(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return 13;
    if (qtKey == Qt::Key_Escape)
        return 27;
    return qtKey;
}

// ---- the board surface ----

PaintBoardView::PaintBoardView(DrawingBoard &board, QWidget *parent)
    : QWidget(parent), m_board(board)
{
    setObjectName(QStringLiteral("picPaint"));
    setAccessibleName(QStringLiteral("Drawing board"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt reports moves only while a button is held; with it the board also gets
    // moves with no button down.
    setMouseTracking(true);
    // This calls the class's own setVisible(), so the model's Visible flag is cleared along with
    // the widget.
    setVisible(false);

    txtText = new QLineEdit(this);
    txtText->setObjectName(QStringLiteral("txtText"));
    txtText->setAccessibleName(QStringLiteral("Text"));
    txtText->setFrame(false);
    txtText->setFont(board.txtText.Font);
    txtText->hide();
    // The box, the selection and the curve handles have no subclasses for their events;
    // eventFilter() below catches these and forwards them to the board.
    txtText->installEventFilter(this);
    // The board's model owns the typed text, however it comes in (keys, a
    // paste with the mouse or from the context menu).
    connect(txtText, &QLineEdit::textChanged, this, [this](const QString &text) { m_board.txtText.Text = text; });

    lblTextSize = new QLabel(this);
    lblTextSize->setObjectName(QStringLiteral("lblTextSize"));
    lblTextSize->hide();

    picSelect = new SurfaceView(this, board.picSelect.surface);
    picSelect->setObjectName(QStringLiteral("picSelect"));
    picSelect->setAccessibleName(QStringLiteral("Selection"));
    picSelect->hide();
    picSelect->installEventFilter(this);

    // Handle i stands for the model's imgBezier[i]. The handles are children lying over the board,
    // so a press on one arrives at the handle and not in mousePressEvent().
    for (int i = 0; i < 4; ++i) {
        auto *h = new QWidget(this);
        h->setObjectName(QStringLiteral("imgBezier%1").arg(i));
        h->setAccessibleName(QStringLiteral("Curve handle %1").arg(i + 1));
        h->setAutoFillBackground(true);
        QPalette pal = h->palette();
        pal.setColor(QPalette::Window, Qt::black);
        h->setPalette(pal);
        h->hide();
        h->installEventFilter(this);
        imgBezier[i] = h;
    }

    // repaint() paints at once, where update() would wait for the event loop, so a refresh in the
    // middle of a board procedure is seen before that procedure returns.
    board.picPaint.surface.onRefresh = [this] { repaint(); };
    board.focusBoard = [this] { setFocus(Qt::OtherFocusReason); };
    board.focusTextBox = [this] {
        // The box is shown and placed from the model first, so that it is on screen when it is
        // asked to take the keyboard.
        sync();
        txtText->setFocus(Qt::OtherFocusReason);
    };
}

void PaintBoardView::setVisible(bool visible)
{
    // sync() shows or hides the widget by this flag. A call that changed the widget alone would be
    // undone by the next sync().
    m_board.picPaint.Visible = visible;
    QWidget::setVisible(visible);
}

// Width of the frame line in pixels. Board coordinates start inside it: the offset is added when
// children and picture are placed and subtracted from mouse positions, so with a border widget
// pixel 10 is board pixel 9.
int PaintBoardView::border() const { return m_board.picPaint.BorderStyle == 1 ? 1 : 0; }

void PaintBoardView::sync()
{
    // Changing widgets here can send events that lead back to this method: hiding the focused text
    // box, for one, raises FocusOut, whose handler calls sync(). The nested call returns at once
    // and the outer one finishes with the model's current values.
    if (m_syncing)
        return;
    m_syncing = true;
    const DrawingBoard &b = m_board;
    const int o = border();
    // isVisibleTo() tells whether the widget itself is shown, even while the stage is hidden;
    // isVisible() would report false then. The base class's setVisible() is enough because the
    // model already holds the value.
    if (b.picPaint.Visible != isVisibleTo(parentWidget()))
        QWidget::setVisible(b.picPaint.Visible);
    // The custom cursor needs both the pointer value 99 and a loaded icon; otherwise the widget
    // falls back to its parent's cursor.
    if (b.picPaint.MousePointer == 99 && b.picPaint.MouseIcon)
        setCursor(*b.picPaint.MouseIcon);
    else
        unsetCursor();

    syncTextBox();

    const DrawingBoard::Selection &s = b.picSelect;
    // An empty selection still gets a size of one pixel each way, so the widget never has an empty
    // geometry.
    picSelect->setGeometry(s.Left + o, s.Top + o, std::max(s.Width, 1), std::max(s.Height, 1));
    picSelect->setVisible(s.Visible);
    picSelect->update();

    for (int i = 0; i < 4; ++i) {
        const DrawingBoard::Handle &h = b.imgBezier[i];
        // Handle positions are fractions of a pixel in the model and are rounded to the nearest
        // one, ties to the even number: 12.5 gives 12 and 13.5 gives 14.
        imgBezier[i]->setGeometry(roundHalfEven(h.Left) + o, roundHalfEven(h.Top) + o, int(h.Width), int(h.Height));
        imgBezier[i]->setVisible(h.Visible);
    }
    update();
    m_syncing = false;
}

// Only what changed is handed to the box: setting its palette or geometry
// again on every mouse move would repaint it, and setting its text would undo
// what the presenter just typed or pasted.
void PaintBoardView::syncTextBox()
{
    const DrawingBoard::TextBox &t = m_board.txtText;
    // setText() would also move the cursor to the end. When the texts do differ, it fires
    // textChanged, whose handler writes the same text back to the model and so changes nothing.
    if (txtText->text() != t.Text)
        txtText->setText(t.Text);
    if (t.BackColor != m_shownBack || t.ForeColor != m_shownFore) {
        QPalette pal = txtText->palette();
        pal.setColor(QPalette::Base, colour(t.BackColor));
        pal.setColor(QPalette::Text, colour(t.ForeColor));
        txtText->setPalette(pal);
        m_shownBack = t.BackColor;
        m_shownFore = t.ForeColor;
    }
    const int o = border();
    const QRect place(t.Left + o, t.Top + o, t.Width, t.Height);
    if (txtText->geometry() != place) {
        // setGeometry() keeps within the widget's height limits, which the previous call here
        // fixed at the old height, so the new height is set as the limit first.
        txtText->setFixedHeight(t.Height);
        txtText->setGeometry(place);
    }
    if (txtText->isVisibleTo(this) != t.Visible)
        txtText->setVisible(t.Visible);
}

void PaintBoardView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int o = border();
    const PaintSurface &surface = m_board.picPaint.surface;
    p.drawImage(QPoint(o, o), surface.Image(), QRect(0, 0, surface.width(), surface.height()));
    if (o) {
        p.setPen(Qt::black);
        // drawRect() with a one-pixel pen reaches one pixel past the rectangle's width and height,
        // hence the -1: on a board 747 pixels wide the right line falls on column 746.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void PaintBoardView::mousePressEvent(QMouseEvent *e)
{
    // The result may be negative or beyond the surface, on the frame line or in a drag that leaves
    // the widget, so the board's handlers must cope with such points.
    const QPointF p = e->position() - QPointF(border(), border());
    m_board.picPaint_MouseDown(vbMouseButton(e->button()), vbShiftState(e->modifiers()), p.x(), p.y());
}

void PaintBoardView::mouseMoveEvent(QMouseEvent *e)
{
    const QPointF p = e->position() - QPointF(border(), border());
    // A press or release names the one button that changed, while a move passes the buttons held
    // at that moment.
    m_board.picPaint_MouseMove(vbMouseButtons(e->buttons()), vbShiftState(e->modifiers()), p.x(), p.y());
}

void PaintBoardView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPointF p = e->position() - QPointF(border(), border());
    m_board.picPaint_MouseUp(vbMouseButton(e->button()), vbShiftState(e->modifiers()), p.x(), p.y());
}

void PaintBoardView::mouseDoubleClickEvent(QMouseEvent *)
{
    // Qt sends press, release, double click, release. The second press therefore reaches the board
    // as a DblClick without a MouseDown, yet a MouseUp still follows it.
    m_board.picPaint_DblClick();
}

void PaintBoardView::keyReleaseEvent(QKeyEvent *e)
{
    // A held key produces a release for each repeat; only the real one is passed on.
    if (!e->isAutoRepeat())
        m_board.picPaint_KeyUp(boardKeyCode(e->key()), vbShiftState(e->modifiers()));
}

void PaintBoardView::resizeEvent(QResizeEvent *)
{
    // The model keeps its outer size in twips, 15 to the pixel, so a width of 400 pixels is passed
    // as 6000. Qt holds the resize event of a hidden widget back until it is shown, so the board
    // may learn a new size only then.
    m_board.setBoardSize(roundHalfEven(pixelsToTwips(width())), roundHalfEven(pixelsToTwips(height())));
    update();
}

bool PaintBoardView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps an event from the watched widget, returning false lets it go on. The
    // text box mostly gets its events as well, since it does the editing itself.
    if (watched == txtText) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto *k = static_cast<QKeyEvent *>(event);
            // The board sees the key before the box does, so the model's Text does not yet hold
            // the character being typed. What the handler changes is applied to the box before it
            // handles the key.
            m_board.txtText_KeyDown(boardKeyCode(k->key()), vbShiftState(k->modifiers()));
            syncTextBox();
            break;
        }
        case QEvent::KeyRelease: {
            auto *k = static_cast<QKeyEvent *>(event);
            if (k->isAutoRepeat())
                break;
            m_board.txtText_KeyUp(boardKeyCode(k->key()), vbShiftState(k->modifiers()));
            // Stopped here, because a release the box leaves unhandled would travel to its parent,
            // this view, and reach the board a second time as picPaint_KeyUp.
            return true;
        }
        case QEvent::FocusOut: {
            // A context menu or another popup over the box, or another window
            // taking the keyboard, is no loss of focus that closes it: the
            // focus comes back to the box with its text.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
                break;
            m_board.txtText_LostFocus();
            sync();
            break;
        }
        case QEvent::MouseButtonDblClick:
            // The board's handler replaces the line edit's own answer to a double click, which is
            // to select a word.
            m_board.txtText_DblClick();
            return true;
        default:
            break;
        }
        return false;
    }
    const bool select = watched == picSelect;
    int handle = -1;
    for (int i = 0; i < 4; ++i)
        if (watched == imgBezier[i])
            handle = i;
    if (!select && handle < 0)
        return false;
    // Everything else, painting included, must pass through or the selection and the handles would
    // not be drawn.
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonRelease)
        return false;
    auto *m = static_cast<QMouseEvent *>(event);
    const int shift = vbShiftState(m->modifiers());
    // These positions are relative to the selection or handle itself, not to the board, and need
    // no border correction. As the widget follows the pointer during a drag, the same board point
    // gives different values here.
    const double x = m->position().x(), y = m->position().y();
    if (event->type() == QEvent::MouseButtonPress) {
        const int button = vbMouseButton(m->button());
        select ? m_board.picSelect_MouseDown(button, shift, x, y) : m_board.imgBezier_MouseDown(handle, button, shift, x, y);
    } else if (event->type() == QEvent::MouseMove) {
        const int buttons = vbMouseButtons(m->buttons());
        select ? m_board.picSelect_MouseMove(buttons, shift, x, y) : m_board.imgBezier_MouseMove(handle, buttons, shift, x, y);
    } else {
        const int button = vbMouseButton(m->button());
        select ? m_board.picSelect_MouseUp(button, shift, x, y) : m_board.imgBezier_MouseUp(handle, button, shift, x, y);
    }
    // Plain widgets ignore mouse events, and Qt hands ignored ones to the parent. Without true, a
    // drag of the selection or a handle would also draw on the board.
    return true;
}

// ---- the drawing panel ----

DrawingPanel::DrawingPanel(DrawingBoard &board, QWidget *picture2)
    : QObject(picture2), m_board(board)
{
    if (picture2->objectName().isEmpty())
        picture2->setObjectName(QStringLiteral("Picture2"));
    picture2->setAutoFillBackground(true);
    QPalette grey = picture2->palette();
    grey.setColor(QPalette::Window, QColor(224, 224, 224));
    picture2->setPalette(grey);

    fraTools = new QWidget(picture2);
    fraTools->setObjectName(QStringLiteral("fraTools"));
    // The negative offset cancels the margin in the button positions: a button at (120, 240) lands
    // in the panel's corner. The frame ends at 1035 twips and clips its children, so buttons
    // placed at 2040 do not show even though they are marked visible.
    placeTwips(fraTools, -120, -240, 2415, 1035);

    // Positions in twips inside fraTools, by tool index. Neighbours are 360 twips apart but 390
    // wide, so they overlap by two pixels; the gap at (1560, 240) is taken by Command2.
    struct Place { double left, top; bool visible; };
    const Place places[18] = {
        {2520, 2040, true}, {2160, 2040, true}, {1920, 240, true}, {840, 240, true}, {120, 240, true},
        {480, 600, true}, {1560, 600, true}, {840, 600, true}, {1200, 240, true}, {120, 600, true},
        {1080, 2040, true}, {1200, 600, true}, {1920, 600, true}, {1800, 2040, true}, {1080, 5040, false},
        {2520, 4920, false}, {480, 240, true}, {1800, 4920, false}};
    // The tools and the backgrounds are two choices of their own: a group
    // each, so that choosing one of them never unchecks the other kind.
    m_toolGroup = new QButtonGroup(this);
    m_backgroundGroup = new QButtonGroup(this);
    for (int i = 0; i < 18; ++i) {
        auto *b = new QToolButton(fraTools);
        b->setObjectName(QStringLiteral("optTools%1").arg(i));
        b->setToolTip(QString::fromLatin1(toolTips[i]));
        b->setAccessibleName(QString::fromLatin1(toolTips[i]));
        b->setIcon(toolPicture(i));
        b->setCheckable(true);
        b->setIconSize(QSize(20, 20));
        // A click on the panel's controls leaves the keyboard where the
        // presenter types (a tool's click hands it to the board itself); the
        // Tab key still reaches them.
        b->setFocusPolicy(Qt::TabFocus);
        m_toolGroup->addButton(b, i);
        placeTwips(b, places[i].left, places[i].top, 390, 375);
        b->setVisible(places[i].visible);
        // A mouse click reaches the board twice, as optTools_MouseDown from the filter and then as
        // optTools_Click on release. The keyboard gives the click alone.
        b->installEventFilter(this);
        connect(b, &QToolButton::clicked, this, [this, i] { m_board.optTools_Click(i); });
        optTools[i] = b;
    }
    Command2 = new QToolButton(fraTools);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setToolTip(QStringLiteral("Erase All"));
    Command2->setAccessibleName(QStringLiteral("Erase All"));
    Command2->setFocusPolicy(Qt::TabFocus);
    Command2->setIconSize(QSize(20, 20));
    Command2->setIcon(eraseAllPicture());
    placeTwips(Command2, 1560, 240, 390, 375);
    connect(Command2, &QToolButton::clicked, this, [this] { m_board.Command2_Click(); });

    fraOptDot = new SwatchFrame(picture2, [this](QPainter &p) {
        for (int i = 0; i < 8; ++i) {
            // Diameters run from 2 to 9 pixels in two columns, even indices on the left. For i = 5
            // the dot is 105 / 15 = 7 pixels wide, centred at x = 450 / 15 = 30 and y = (275 +
            // 500) / 15, about 51.7.
            const double d = (30 + 15 * i) / 15.0;
            const double cx = (i % 2 == 0 ? 200 : 450) / 15.0, cy = (275 + 250 * (i / 2)) / 15.0;
            p.setPen(colour(m_board.shpDot[i].BorderColor));
            p.setBrush(colour(m_board.shpDot[i].FillColor));
            p.drawEllipse(QPointF(cx, cy), d / 2, d / 2);
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        // The frame marks the chosen width. The initial lblDot of (75, 645) puts its centre near
        // (202, 772), round dot 4 at (200, 775).
        p.drawRect(twipsRect(m_board.lblDot.x(), m_board.lblDot.y(), 255, 255).adjusted(0, 0, -1, -1));
    });
    fraOptDot->setObjectName(QStringLiteral("fraOptDot"));
    fraOptDot->setAccessibleName(QStringLiteral("Line width"));
    placeTwips(fraOptDot, 960, 3180, 660, 1215);
    fraOptDot->installEventFilter(this);

    fraOptFill = new SwatchFrame(picture2, [this](QPainter &p) {
        for (int i = 0; i < 3; ++i) {
            // Three samples, the first hollow and the others grey. The initial lblFillTop of 300
            // makes the marker span 300 to 570, round the first sample at 360 to 510.
            const QRect r = twipsRect(120, QList<int>{360, 645, 960}[i], 420, 150);
            p.setPen(colour(m_board.shpRectBorder[i]));
            p.setBrush(i == 0 ? QBrush(Qt::NoBrush) : QBrush(QColor(128, 128, 128)));
            p.drawRect(r);
        }
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(twipsRect(60, m_board.lblFillTop, 570, 270).adjusted(0, 0, -1, -1));
    });
    fraOptFill->setObjectName(QStringLiteral("fraOptFill"));
    fraOptFill->setAccessibleName(QStringLiteral("Fill mode"));
    placeTwips(fraOptFill, 105, 3180, 660, 1230);
    fraOptFill->installEventFilter(this);

    Picture3 = new QWidget(picture2);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    placeTwips(Picture3, 0, 840, 2865, 300);
    fraColor = new QWidget(Picture3);
    fraColor->setObjectName(QStringLiteral("fraColor"));
    // Picture3 is 300 twips high and clips this frame. Moved up by 240, cells at top 240 sit on
    // its upper edge, while the grid rows from 600 on fall below it.
    placeTwips(fraColor, -360, -240, 2055, 615);
    const QCursor hover(Qt::PointingHandCursor);
    for (int i = 0; i < 26; ++i) {
        auto *cell = new QLabel(fraColor);
        cell->setObjectName(QStringLiteral("lblColor%1").arg(i));
        cell->setAccessibleName(QStringLiteral("Colour %1").arg(i + 1));
        double left = 360 + 320 * (i % 6), top = 600 + 300 * (i / 6);
        // These four colours leave the grid and form the visible row, in this order: colour 13 has
        // k = 1 and so goes to left 680.
        const int shown[4] = {0, 13, 9, 5};
        for (int k = 0; k < 4; ++k)
            if (shown[k] == i) {
                left = 360 + 320 * k;
                top = 240;
                cell->setCursor(hover);
            }
        placeTwips(cell, left, top, 255, 255);
        cell->setFocusPolicy(Qt::NoFocus);
        const bool bordered = i == 0 || i >= 22;
        cell->setStyleSheet(QStringLiteral("background-color: %1;%2")
                                .arg(colour(DrawingBoard::lblColor[i]).name(),
                                     bordered ? QStringLiteral(" border: 1px solid black;") : QString()));
        cell->setVisible(i != 21);
        cell->installEventFilter(this);
        lblColor[i] = cell;
    }
    lblForeColor = new QLabel(Picture3);
    lblForeColor->setObjectName(QStringLiteral("lblForeColor"));
    lblForeColor->setAccessibleName(QStringLiteral("Drawing colour"));
    placeTwips(lblForeColor, 2520, 960, 255, 255);
    lblForeColor->installEventFilter(this);
    lblFillColor = new QLabel(Picture3);
    lblFillColor->setObjectName(QStringLiteral("lblFillColor"));
    lblFillColor->setAccessibleName(QStringLiteral("Fill colour"));
    placeTwips(lblFillColor, 2400, 1080, 255, 255);
    lblFillColor->installEventFilter(this);

    // Each option reaches to the next one's left, the last to the panel's edge.
    auto option = [&](const char *name, const char *caption, double left, double top, double width,
                      void (DrawingBoard::*slot)()) {
        auto *o = new QRadioButton(QString::fromLatin1(caption), picture2);
        o->setObjectName(QString::fromLatin1(name));
        o->setAccessibleName(QString::fromLatin1(caption));
        o->setFocusPolicy(Qt::TabFocus);
        m_backgroundGroup->addButton(o);
        placeTwips(o, left, top, width, 300);
        // The caption is fitted to the width in pixels, so the button has to be placed first; 800
        // twips leave about 53 pixels for the mark and text together.
        fitCaption(o, o->width());
        // A picture that does not load changes nothing, the option shown included.
        connect(o, &QRadioButton::clicked, this, [this, slot] {
            (m_board.*slot)();
            sync();
        });
        return o;
    };
    Option4 = option("Option4", "Blank", 0, 1245, 800, &DrawingBoard::Option4_Click);
    Option1 = option("Option1", "Grid", 800, 1245, 760, &DrawingBoard::Option1_Click);
    Option3 = option("Option3", "XY Axis", 1560, 1245, 975, &DrawingBoard::Option3_Click);
    Option2 = option("Option2", "Squares", 2160, 2280, 1000, &DrawingBoard::Option2_Click);
    // setChecked() does not emit clicked, so no Option handler runs and no background is loaded
    // here.
    Option4->setChecked(true);
    sync();
}

void DrawingPanel::sync()
{
    // The board calls this on every step of a drag: a style sheet is set only
    // when its colour changed, as each one restyles the label.
    for (QLabel *swatch : {lblForeColor, lblFillColor}) {
        const quint32 value = swatch == lblForeColor ? m_board.lblForeColor : m_board.lblFillColor;
        const QString sheet = QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour(value).name());
        // The finished sheet serves as the record of the colour shown: 0xC0FFFF gives #ffffc0, and
        // an equal string means there is nothing to do.
        if (swatch->styleSheet() != sheet)
            swatch->setStyleSheet(sheet);
    }
    fraOptDot->update();
    fraOptFill->update();
    // Exactly the background shown is checked; the group is opened while it is
    // set so that no state in between is refused.
    m_backgroundGroup->setExclusive(false);
    // An exclusive group ignores an attempt to uncheck its checked button. The match is by
    // caption, so the captions must equal the names the board stores in Background; a name that
    // fits none leaves all four unchecked.
    for (QRadioButton *o : {Option1, Option2, Option3, Option4})
        o->setChecked(o->text() == m_board.Background);
    m_backgroundGroup->setExclusive(true);
}

bool DrawingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto *m = static_cast<QMouseEvent *>(event);
    const int button = vbMouseButton(m->button()), shift = vbShiftState(m->modifiers());
    // The width and fill pickers are drawn from twip positions, so presses are passed in the same
    // unit: pixel (10, 40) becomes (150, 600).
    const double x = m->position().x() * TwipsPerPixel, y = m->position().y() * TwipsPerPixel;
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == lblForeColor)
            m_board.lblForeColor_DblClick();
        else if (watched == lblFillColor)
            m_board.lblFillColor_DblClick();
        // The second press of a quick pair arrives as a double click, so the pickers and colour
        // cells do not count it as another press.
        return false;
    }
    for (int i = 0; i < 18; ++i)
        if (watched == optTools[i]) {
            m_board.optTools_MouseDown(i, button, shift, x, y);
            // The button must still get the press, or it would never emit clicked and
            // optTools_Click would not run.
            return false;
        }
    for (int i = 0; i < 26; ++i)
        if (watched == lblColor[i]) {
            m_board.lblColor_MouseDown(i, button, shift, x, y);
            return true;
        }
    if (watched == fraOptDot) {
        m_board.fraOptDot_MouseDown(button, shift, x, y);
        return true;
    }
    if (watched == fraOptFill) {
        m_board.fraOptFill_MouseDown(button, shift, x, y);
        return true;
    }
    return false;
}

DrawingBoardUi::DrawingBoardUi(DrawingBoard &board, QWidget *stage, QWidget *picture2)
    : QObject(stage)
{
    picPaint = new PaintBoardView(board, stage);
    placeTwips(picPaint, 0, 0, 11200, 6300);
    panel = new DrawingPanel(board, picture2);
    // Set last, because the callback uses both the view and the panel. From here on a single call
    // of changed brings all widgets in line with the model.
    board.changed = [this] {
        picPaint->sync();
        panel->sync();
    };
}
