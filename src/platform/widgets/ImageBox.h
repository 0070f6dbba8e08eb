#pragma once

#include <QImage>
#include <QWidget>

// The image box: holds one image, shows it at the top-left corner at its own
// size, draws pen lines into it, and reports the mouse in image coordinates.
// Mouse buttons: 1 left, 2 right, 4 middle; shift state: 1 Shift, 2 Ctrl, 4 Alt.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget *parent = nullptr);

    // False when the file is missing or unreadable. The box then shows a
    // blank picture of its image's size rather than a picture that is no
    // longer the one asked for (the last slide's "next slide", say).
    bool LoadImageFile(const QString &path);
    // Scales the held image to width x height pixels (nothing for a size below 1).
    bool ResizeImage(int width, int height);
    // Replaces the held image by a blank white one of that size.
    void NewImage(int width, int height);

    void setPenColor(quint32 color);   // 0x00BBGGRR
    quint32 PenColor() const { return m_penColor; }
    void setPenWidth(int width);
    int PenWidth() const { return m_penWidth; }
    void DrawLine(int x1, int y1, int x2, int y2);

    const QImage &image() const { return m_image; }

signals:
    void MouseDown(int button, int shift, int x, int y);
    void MouseMove(int shift, int x, int y);
    void MouseUp(int button, int shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    QImage m_image;
    quint32 m_penColor = 0;
    int m_penWidth = 1;
};

int vbMouseButton(Qt::MouseButton button);
int vbMouseButtons(Qt::MouseButtons buttons);
int vbShiftState(Qt::KeyboardModifiers modifiers);
