// The template designer with a 300 dpi scan of an A4 form (2480 by 3508
// pixels) as its picture. Each command is timed beside its floor in the same
// iteration; the counters are the medians of both and of the ratio taken
// pair by pair. The floors read through a second, raw connection to the same
// encrypted file and paint onto an image of the panel's size, each box as
// the designer shows it: its background, a frame and its caption.
// - selecting a template until its picture and boxes are painted; the floor
//   reads the same picture row and element rows, decodes the JPEG, scales it
//   once to its shown size and paints it and the boxes over the whole panel;
//   the resident memory before and after 100 selections;
// - how the database file grows when "保存数据 " is pressed ten times after
//   one choice of the picture;
// - one pointer move of a dragged box handled and painted, with 14 and with
//   60 boxes on the template (the argument): the move event, then the
//   repaint the event loop does next. The floor paints the same region a
//   move leaves to repaint (the box's old and new rectangles): the picture
//   scaled once to its shown size, then each box inside that region;
// - "提交打印元素" placing the 14 built-in elements on a template whose list
//   holds 10,000 rows (the argument), until the layout tab it turns to is
//   painted. The floor does the same on another template
//   with a list as long: makes sure the list exists, then for each element
//   looks up whether it is placed, reads the list's columns, and adds its
//   column and its row in one transaction; then reads the template's
//   picture row and element rows back and paints the panel with the boxes.
// Run under QT_QPA_PLATFORM=offscreen.
#include "designer/DesignerFixture.h"

#include "core/PrintList.h"

#include "platform/ui/TCheckBox.h"
#include "platform/ui/TMemo.h"

#include "PairedTimes.h"
#include "RawDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

QByteArray a4Scan()
{
    static const QByteArray bytes = FormPicture::jpeg(FormPicture::draw(2480, 3508), 85);
    return bytes;
}

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Templates 1 and 3 get the A4 scan and n boxes each.
void furnish(DesignerRun &run, int boxes)
{
    run.conn().StartTransaction();
    for (int kid : {1, 3}) {
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(:1,210,297,:2)"),
                 {kid, a4Scan()});
        for (int i = 0; i < boxes; ++i)
            run.exec(QStringLiteral("insert into kuaidican (KID,mocanid,biaoti,left,top,widt,heigh,leixin,moren) "
                                    "values(:1,:2,:3,:4,:5,120,28,0,1)"),
                     {kid, i + 1, QStringLiteral("元素%1").arg(i + 1), 10 + 125 * (i / 30), 10 + 30 * (i % 30)});
    }
    run.conn().Commit();
}

void mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

struct Box {
    QRect rect;
    QString caption;
};

// The floors' boxes, painted as the designer shows them, those inside 'dirty'.
void paintBoxes(QPainter &p, const QList<Box> &boxes, const QRegion &dirty)
{
    const QColor base = QApplication::palette().color(QPalette::Base);
    p.setClipRegion(dirty);
    for (const Box &b : boxes) {
        if (!dirty.intersects(b.rect))
            continue;
        p.fillRect(b.rect, base);
        p.drawRect(b.rect.adjusted(0, 0, -1, -1));
        p.drawText(b.rect.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, b.caption);
    }
}

// The floors' connection to the designer's database file.
struct Raw : RawDatabase {
    explicit Raw(DesignerRun &run) : RawDatabase(run.dir.file(QStringLiteral("Zelqon.db")), "k") {}

    // The picture row of a template: its JPEG's bytes.
    QByteArray picture(int kid)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "Select * From kuaidpic where kid = ? Order By ID", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, kid);
        QByteArray bytes;
        if (sqlite3_step(st) == SQLITE_ROW) {
            const int pic = 4;
            bytes = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, pic)), sqlite3_column_bytes(st, pic));
        }
        sqlite3_finalize(st);
        return bytes;
    }

    // The element rows of a template as boxes.
    QList<Box> boxes(int kid)
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, "select ID,KID,biaoti,top,left,heigh,widt,leixin,mocanid from kuaidican where KID=? "
                              "order by mocanid", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, kid);
        QList<Box> out;
        while (sqlite3_step(st) == SQLITE_ROW)
            out.append({QRect(sqlite3_column_int(st, 4), sqlite3_column_int(st, 3), sqlite3_column_int(st, 6),
                              sqlite3_column_int(st, 5)),
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)))});
        sqlite3_finalize(st);
        return out;
    }

    // Runs a statement with these values bound to its parameters in order.
    void run(const QString &sql, const QVariantList &values = {})
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < values.size(); ++i) {
            if (values[i].typeId() == QMetaType::Int)
                sqlite3_bind_int(st, i + 1, values[i].toInt());
            else
                sqlite3_bind_text(st, i + 1, values[i].toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
};

// The designer's panel as the floors paint it: the picture, when there is
// one, decoded and scaled once to its shown size, and the boxes over it.
void paintPanel(QImage &target, const QByteArray &jpeg, const QRect &shown, const QList<Box> &boxes)
{
    QPainter p(&target);
    p.fillRect(target.rect(), QApplication::palette().color(QPalette::Window));
    if (!jpeg.isEmpty()) {
        QImage picture;
        picture.loadFromData(jpeg, "JPEG");
        p.drawImage(shown.topLeft(), picture.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    paintBoxes(p, boxes, QRegion(target.rect()));
}

} // namespace

static void BM_SelectA4(benchmark::State &state)
{
    DesignerRun run;
    furnish(run, 14);
    Raw raw(run);
    DesignerRun::select(3);
    sheji->Panel2->repaint();
    const QRect shown = sheji->Image1->shownRect();
    QImage target(sheji->Panel2->size(), QImage::Format_ARGB32_Premultiplied);
    long before = 0;
    int n = 0;
    PairedTimes paired;
    for (auto _ : state) {
        const int kid = n % 2 ? 3 : 1;
        QElapsedTimer t;
        t.start();
        paintPanel(target, raw.picture(kid), shown, raw.boxes(kid));
        const double floorMs = t.nsecsElapsed() / 1e6;
        t.restart();
        DesignerRun::select(kid);
        sheji->Panel2->repaint();
        paired.add(t.nsecsElapsed() / 1e6, floorMs);
        if (++n == 10)
            before = residentKb();
    }
    state.counters["rss_growth_kb_after_10"] = double(residentKb() - before);
    state.counters["boxes"] = sheji->memo1m.size();
    state.counters["jpeg_kb"] = double(a4Scan().size()) / 1024.0;
    paired.report(state);
}
BENCHMARK(BM_SelectA4)->Unit(benchmark::kMillisecond)->Iterations(110);

static void BM_SaveTenTimes(benchmark::State &state)
{
    for (auto _ : state) {
        DesignerRun run;
        const QString file = run.dir.file(QStringLiteral("scan.jpg"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(a4Scan());
        f.close();
        DesignerRun::select(3);
        run.dialogs.answerFile(file);
        sheji->Button5->click();
        const QString db = run.dir.file(QStringLiteral("Zelqon.db"));
        const qint64 start = QFileInfo(db).size();
        sheji->Button6->click();
        const qint64 first = QFileInfo(db).size();
        for (int i = 0; i < 9; ++i)
            sheji->Button6->click();
        const qint64 last = QFileInfo(db).size();
        state.counters["first_save_growth_kb"] = double(first - start) / 1024.0;
        state.counters["next_9_saves_growth_kb"] = double(last - first) / 1024.0;
        state.counters["picture_kb"] = double(a4Scan().size()) / 1024.0;
    }
}
BENCHMARK(BM_SaveTenTimes)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_DragMove(benchmark::State &state)
{
    DesignerRun run;
    furnish(run, int(state.range(0)));
    DesignerRun::select(3);
    sheji->Panel2->repaint();
    // What the new boxes posted is delivered, as the event loop does before
    // the user can press on one: a pending event of each box would otherwise
    // be passed over by every move's repaint.
    QCoreApplication::processEvents();
    // The floor's picture, decoded and scaled once as the designer holds it,
    // and its boxes where the designer shows them.
    QImage picture;
    picture.loadFromData(a4Scan(), "JPEG");
    const QImage scaled = picture.scaled(sheji->Image1->shownRect().size(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    const QPoint shownAt = sheji->Image1->shownRect().topLeft();
    QImage target(sheji->Panel2->size(), QImage::Format_ARGB32_Premultiplied);
    QList<Box> boxes;
    for (TMemo *m : sheji->memo1m)
        boxes.append({m->geometry(), m->toPlainText()});
    TMemo *box = sheji->memo1m.first();
    QWidget *area = box->viewport();
    mouse(area, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    PairedTimes paired;
    int step = 0;
    for (auto _ : state) {
        // The box follows the pointer one pixel right or left each move.
        const int dx = (step++ % 2) ? -1 : 1;
        const QRect was = box->geometry();
        boxes.first().rect = was.translated(dx, 0);
        QElapsedTimer t;
        t.start();
        {
            const QRegion dirty = QRegion(was) | QRegion(was.translated(dx, 0));
            QPainter p(&target);
            for (const QRect &r : dirty)
                p.drawImage(r, scaled, r.translated(-shownAt));
            p.setFont(box->font());
            paintBoxes(p, boxes, dirty);
        }
        const double floorMs = t.nsecsElapsed() / 1e6;
        t.restart();
        mouse(area, QEvent::MouseMove, QPoint(5 + dx, 5), Qt::LeftButton);
        // What the event loop does next: paint what the move left to repaint.
        QCoreApplication::sendPostedEvents(sheji, QEvent::UpdateRequest);
        paired.add(t.nsecsElapsed() / 1e6, floorMs);
    }
    mouse(area, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    state.counters["boxes"] = sheji->memo1m.size();
    paired.report(state);
}
BENCHMARK(BM_DragMove)->Arg(14)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(200);

// Templates 1 and 3 with lists of 'rows' rows in one column, and no element
// placed anywhere.
static void bigLists(DesignerRun &run, int rows)
{
    run.conn().StartTransaction();
    run.exec(QStringLiteral("delete from kuaidican"));
    for (int kid : {1, 3}) {
        const QString list = PrintList::nameOf(kid);
        run.exec(QStringLiteral("drop table if exists %1").arg(list));
        run.exec(QStringLiteral("create table %1 (Id integer primary key autoincrement, 备注 string(100))").arg(list));
        for (int i = 0; i < rows; ++i)
            run.exec(QStringLiteral("insert into %1 (备注) values(:1)").arg(list), {QStringLiteral("第%1行").arg(i)});
    }
    run.conn().Commit();
}

static void BM_Place14(benchmark::State &state)
{
    DesignerRun run;
    Raw raw(run);
    DesignerRun::select(3);
    PairedTimes paired;
    QImage target;
    for (auto _ : state) {
        state.PauseTiming();
        bigLists(run, int(state.range(0)));
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet2);
        QStringList captions;
        for (QCheckBox *c : sheji->checkm) {
            c->setChecked(true);
            captions << c->text();
        }
        run.dialogs.clear();
        target = QImage(sheji->Panel2->size(), QImage::Format_ARGB32_Premultiplied);
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        raw.run(QStringLiteral("SELECT name FROM sqlite_master where type = 'table' and name = 'a1'"));
        for (int i = 0; i < captions.size(); ++i) {
            const int element = sheji->checkm[i]->Hint.toInt();
            raw.run(QStringLiteral("select * from kuaidican where mocanid = ? and KID = 1"), {element});
            raw.run(QStringLiteral("PRAGMA table_info(\"a1\")"));
            raw.exec("begin");
            raw.run(QStringLiteral("alter table \"a1\" add \"%1\" varchar(100)").arg(captions[i]));
            raw.run(QStringLiteral("insert into kuaidican (mocanid,KID,biaoti,top,left,heigh,widt,moren,leixin) "
                                   "values(?,1,?,?,?,28,120,1,0)"),
                    {element, captions[i], 10 + 30 * (i % 10), 10 + 125 * (i / 10)});
            raw.exec("commit");
        }
        paintPanel(target, raw.picture(1), QRect(), raw.boxes(1));
        const double floorMs = t.nsecsElapsed() / 1e6;

        t.restart();
        sheji->btn3Click();
        sheji->Panel2->repaint();
        paired.add(t.nsecsElapsed() / 1e6, floorMs);

        state.PauseTiming();
        for (int kid : {1, 3})
            if (run.scalar(QStringLiteral("select count(*) from kuaidican where KID=%1").arg(kid)).toInt() != 14)
                state.SkipWithError("not all 14 placed");
        state.ResumeTiming();
    }
    paired.report(state);
}
BENCHMARK(BM_Place14)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
