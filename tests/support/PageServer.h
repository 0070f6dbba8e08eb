#pragma once

#include <QByteArray>
#include <QColor>
#include <QMap>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// An HTTP server of the test's own on 127.0.0.1, standing in for the service
// host: it answers every GET with a small page and keeps the request targets.
class PageServer : public QObject {
public:
    QStringList targets;
    QMap<QString, QByteArray> pages;  // by path; others get a plain page

    PageServer()
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] { answer(s); });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    bool isListening() const { return m_server.isListening(); }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

    // A page that is one colour from edge to edge.
    static QByteArray colourPage(const QColor &colour)
    {
        return "<!DOCTYPE html><html><body style='margin:0;background:" + colour.name().toLatin1() +
               "'></body></html>";
    }

private:
    void answer(QTcpSocket *s)
    {
        const QByteArray request = s->readAll();
        const QList<QByteArray> words = request.left(request.indexOf('\r')).split(' ');
        if (words.size() < 2 || words[0] != "GET")
            return;
        const QString target = QString::fromLatin1(words[1]);
        if (target == u"/favicon.ico") {
            s->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        targets << target;
        const QString path = target.section(u'?', 0, 0);
        const QByteArray body = pages.value(path, "<html><body><p>page " + path.toUtf8() + "</p></body></html>");
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
    }
    QTcpServer m_server;
};
