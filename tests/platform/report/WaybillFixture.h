#pragma once

// A print list on a real encrypted database and the waybill report built
// over it by the main window's own rule. Shared by the report
// tests and benchmarks.

#include "core/Schema.h"
#include "views/WaybillReport.h"
#include "platform/data/Rtl.h"
#include "platform/data/TFDConnection.h"
#include "platform/data/TFDQuery.h"
#include "platform/report/TRMBandMasterData.h"
#include "platform/report/TRMMemoView.h"
#include "platform/report/TRMPictureView.h"
#include "platform/report/TRMReport.h"
#include "platform/report/TRMReportPage.h"
#include "support/TestDatabase.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QStringList>

namespace waybill {

inline const QStringList &columns()
{
    static const QStringList c = {
        QStringLiteral("收件人姓名"), QStringLiteral("收件人邮编"), QStringLiteral("收件人单位"),
        QStringLiteral("收件人地区"), QStringLiteral("收件人手机"), QStringLiteral("收件人电话"),
        QStringLiteral("收件人地址"), QStringLiteral("寄件人姓名"), QStringLiteral("寄件人邮编"),
        QStringLiteral("寄件人单位"), QStringLiteral("寄件人地区"), QStringLiteral("寄件人手机"),
        QStringLiteral("寄件人电话"), QStringLiteral("寄件人地址")};
    return c;
}

// The value of column c in row r (0-based): Chinese text with the row's number.
inline QString value(int r, int c)
{
    static const QStringList sample = {
        QStringLiteral("张伟"), QStringLiteral("邮编"), QStringLiteral("北京中关村科技有限公司"),
        QStringLiteral("北京市海淀区"), QStringLiteral("手机"), QStringLiteral("电话"),
        QStringLiteral("海淀区中关村大街二十七号院三号楼"), QStringLiteral("李娜"),
        QStringLiteral("寄邮编"), QStringLiteral("深圳前海贸易有限公司"),
        QStringLiteral("广东省深圳市"), QStringLiteral("寄手机"), QStringLiteral("寄电话"),
        QStringLiteral("南山区科技园南区")};
    return sample.at(c) + QString::number(r + 1);
}

struct Db {
    TFDConnection conn;
    TFDQuery list;

    explicit Db(const QString &file)
    {
        TestDatabase::use(conn, file, QStringLiteral("k"));
        QStringList cols;
        for (const QString &c : columns())
            cols << QStringLiteral("[%1] string(100)").arg(c);
        conn.ExecSQL(QStringLiteral("create table a1 (Id integer PRIMARY KEY AUTOINCREMENT, ")
                     + cols.join(QStringLiteral(", ")) + QStringLiteral(")"));
        for (const QString &sql : Schema::tableStatements())
            if (sql.contains(QStringLiteral("TABLE kuaidican ")))
                conn.ExecSQL(sql);
        list.setConnection(&conn);
    }

    void fill(int rows, int from = 0)
    {
        QStringList names, marks;
        for (int c = 0; c < columns().size(); ++c) {
            names << QLatin1Char('[') + columns().at(c) + QLatin1Char(']');
            marks << QStringLiteral(":%1").arg(c + 1);
        }
        const QString sql = QStringLiteral("insert into a1 (%1) values(%2)")
                                .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        conn.StartTransaction();
        for (int r = from; r < from + rows; ++r) {
            QVariantList v;
            for (int c = 0; c < columns().size(); ++c)
                v << value(r, c);
            conn.ExecSQL(sql, v);
        }
        conn.Commit();
    }

    void open() { list.Open(QStringLiteral("select * from [a1] ")); }
};

// The picture of a blank form, through JPEG as the template keeps it.
inline QImage formPicture(int w = 777, int h = 444)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(250, 240, 220));
    QPainter p(&img);
    p.setPen(QPen(QColor(200, 30, 30), 2));
    p.drawRect(5, 5, w - 10, h - 10);
    for (int y = 40; y < h; y += 50)
        p.drawLine(5, y, w - 5, y);
    p.drawLine(w / 2, 5, w / 2, h - 5);
    p.end();
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return QImage::fromData(jpeg, "JPG");
}

struct Element {
    QString caption;
    int left, top, widt, heigh;
};

// The fourteen standard elements: recipient on the left, sender on the right.
inline QList<Element> standardElements()
{
    QList<Element> out;
    for (int c = 0; c < columns().size(); ++c) {
        const int side = c / 7, k = c % 7;
        const bool address = k == 6;
        out.append({columns().at(c), 40 + side * 380, 50 + k * 50, 300, address ? 60 : 40});
    }
    return out;
}

// Stores the elements as template 1's element rows and builds the report
// from them by the program's own rule, as the print builds it.
inline void build(Db &db, TRMReport &report, int W, int H, const QImage &picture,
                  const QList<Element> &elements, const QFont &font, const QColor &color)
{
    db.conn.ExecSQL(QStringLiteral("delete from kuaidican"));
    for (const Element &e : elements)
        db.conn.ExecSQL(QStringLiteral("insert into kuaidican (KID, biaoti, left, top, widt, heigh, "
                                       "leixin) values (1, :1, :2, :3, :4, :5, 1)"),
                        {e.caption, e.left, e.top, e.widt, e.heigh});
    TFDQuery scratch;
    scratch.setConnection(&db.conn);
    WaybillReport::build(report, WaybillReport::Print, 1, QSize(W, H), picture, scratch, font,
                         color);
}

} // namespace waybill
