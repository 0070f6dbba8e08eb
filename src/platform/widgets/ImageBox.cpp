#include "platform/widgets/ImageBox.h"

#include "platform/widgets/CommonDialog.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>

ImageBox::ImageBox(QWidget *parent) : QWidget(parent)
{
    // Without tracking, MouseMove would be emitted only while a button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool ImageBox::LoadImageFile(const QString &path)
{
    // No file: the box goes blank as after any failed load, and nothing is
    // opened.
    if (path.isEmpty()) {
        if (!m_image.isNull())
            m_image.fill(Qt::white);
        update();
        return false;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        if (!m_image.isNull())
            m_image.fill(Qt::white);
        update();
        return false;
    }
    m_image = loaded.convertToFormat(QImage::Format_RGB32);
    update();
    return true;
}

bool ImageBox::ResizeImage(int width, int height)
{
    if (width < 1 || height < 1 || m_image.isNull())
        return false;
    // The scaled copy replaces the held image, so detail lost by shrinking does not return on
    // growing again.
    if (m_image.width() != width || m_image.height() != height)
        m_image = m_image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
    return true;
}

void ImageBox::NewImage(int width, int height)
{
    m_image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    m_image.fill(Qt::white);
    update();
}

void ImageBox::setPenColor(quint32 color)
{
    m_penColor = color;
}

void ImageBox::setPenWidth(int width)
{
    m_penWidth = std::max(1, width);
}

void ImageBox::DrawLine(int x1, int y1, int x2, int y2)
{
    if (m_image.isNull())
        return;
    QPainter p(&m_image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(colorFromValue(m_penColor), m_penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(x1, y1, x2, y2);
    p.end();
    // The pad covers the pen's thickness: at width 3, a line from (10, 20) to (30, 5) repaints (6,
    // 1) to (34, 24).
    const int pad = m_penWidth + 1;
    update(QRect(QPoint(std::min(x1, x2) - pad, std::min(y1, y2) - pad),
                 QPoint(std::max(x1, x2) + pad, std::max(y1, y2) + pad)));
}

void ImageBox::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The image may cover less than the widget, so the background goes down first.
    p.fillRect(event->rect(), palette().window());
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

int vbMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

// Held buttons combine as bits: left and middle together give 1 | 4 = 5.
int vbMouseButtons(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton) b |= 1;
    if (buttons & Qt::RightButton) b |= 2;
    if (buttons & Qt::MiddleButton) b |= 4;
    return b;
}

int vbShiftState(Qt::KeyboardModifiers modifiers)
{
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= 1;
    if (modifiers & Qt::ControlModifier) s |= 2;
    if (modifiers & Qt::AltModifier) s |= 4;
    return s;
}

void ImageBox::mousePressEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    emit MouseDown(vbMouseButton(e->button()), vbShiftState(e->modifiers()), p.x(), p.y());
}

void ImageBox::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    emit MouseMove(vbShiftState(e->modifiers()), p.x(), p.y());
}

void ImageBox::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    emit MouseUp(vbMouseButton(e->button()), vbShiftState(e->modifiers()), p.x(), p.y());
}
