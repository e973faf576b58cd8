// The template designer with a 300 dpi scan of an A4 form (2480 by 3508
// pixels) as its picture:
// - selecting a template until its picture and boxes are painted, beside
//   the floor of decoding the same JPEG and scaling it once to the panel;
//   the resident memory before and after 100 selections;
// - how the database file grows when "保存数据 " is pressed ten times after
//   one choice of the picture;
// - one pointer move of a dragged box handled and painted, with 14 and with
//   60 boxes on the template (the argument): the move event, then the
//   repaint the event loop does next. Beside it, in the same iteration, the
//   floor paints the same region a move leaves to repaint (the box's old and
//   new rectangles) onto an image of the panel's size: the picture scaled
//   once to its shown size, then each box inside that region as the
//   designer shows it (its background, a frame and its caption); medians of
//   both and of the ratio;
// - placing the 14 built-in elements on a template whose list holds 10,000
//   rows, beside the floor of running the same statements directly.
// Run under QT_QPA_PLATFORM=offscreen.
#include "designer/DesignerFixture.h"

#include "platform/ui/TCheckBox.h"
#include "platform/ui/TMemo.h"

#include "PairedTimes.h"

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

} // namespace

static void BM_SelectA4_Floor(benchmark::State &state)
{
    const QByteArray bytes = a4Scan();
    for (auto _ : state) {
        QImage img;
        img.loadFromData(bytes, "JPEG");
        benchmark::DoNotOptimize(img.scaled(793, 1123, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    state.counters["jpeg_kb"] = double(bytes.size()) / 1024.0;
}
BENCHMARK(BM_SelectA4_Floor)->Unit(benchmark::kMillisecond)->Iterations(20);

static void BM_SelectA4(benchmark::State &state)
{
    DesignerRun run;
    furnish(run, 14);
    DesignerRun::select(3);
    sheji->Panel2->repaint();
    long before = 0;
    int n = 0;
    for (auto _ : state) {
        DesignerRun::select(n % 2 ? 3 : 1);
        sheji->Panel2->repaint();
        if (++n == 10)
            before = residentKb();
    }
    state.counters["rss_growth_kb_after_10"] = double(residentKb() - before);
    state.counters["boxes"] = sheji->memo1m.size();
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
    // The floor's picture, decoded and scaled once as the designer holds it,
    // and its boxes where the designer shows them.
    QImage picture;
    picture.loadFromData(a4Scan(), "JPEG");
    const QImage scaled = picture.scaled(sheji->Image1->shownRect().size(), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    const QPoint shownAt = sheji->Image1->shownRect().topLeft();
    QImage target(sheji->Panel2->size(), QImage::Format_ARGB32_Premultiplied);
    QList<QPair<QRect, QString>> boxes;
    for (TMemo *m : sheji->memo1m)
        boxes.append({m->geometry(), m->toPlainText()});
    TMemo *box = sheji->memo1m.first();
    const QColor base = box->palette().color(QPalette::Base);
    QWidget *area = box->viewport();
    mouse(area, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    PairedTimes paired;
    int step = 0;
    for (auto _ : state) {
        // The box follows the pointer one pixel right or left each move.
        const int dx = (step++ % 2) ? -1 : 1;
        const QRect was = box->geometry();
        boxes.first().first = was.translated(dx, 0);
        QElapsedTimer t;
        t.start();
        {
            const QRegion dirty = QRegion(was) | QRegion(was.translated(dx, 0));
            QPainter p(&target);
            for (const QRect &r : dirty)
                p.drawImage(r, scaled, r.translated(-shownAt));
            p.setClipRegion(dirty);
            p.setFont(box->font());
            for (const auto &b : boxes) {
                if (!dirty.intersects(b.first))
                    continue;
                p.fillRect(b.first, base);
                p.drawRect(b.first.adjusted(0, 0, -1, -1));
                p.drawText(b.first.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                           b.second);
            }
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

// Template 3 with a list of 10,000 rows in one column.
static void bigList(DesignerRun &run)
{
    run.conn().StartTransaction();
    run.exec(QStringLiteral("delete from kuaidican"));
    run.exec(QStringLiteral("drop table if exists a3"));
    run.exec(QStringLiteral("create table a3 (Id integer primary key autoincrement, 备注 string(100))"));
    for (int i = 0; i < 10000; ++i)
        run.exec(QStringLiteral("insert into a3 (备注) values(:1)"), {QStringLiteral("第%1行").arg(i)});
    run.conn().Commit();
}

static void BM_Place14_Floor(benchmark::State &state)
{
    DesignerRun run;
    for (auto _ : state) {
        state.PauseTiming();
        bigList(run);
        state.ResumeTiming();
        for (int i = 1; i <= 14; ++i) {
            run.conn().StartTransaction();
            run.exec(QStringLiteral("alter table \"a3\" add \"元素%1\" string(100)").arg(i));
            run.exec(QStringLiteral("insert into kuaidican (mocanid,KID,biaoti,top,left,heigh,widt,moren,leixin) "
                                    "values(:1,3,:2,10,10,28,120,1,0)"),
                     {i, QStringLiteral("元素%1").arg(i)});
            run.conn().Commit();
        }
    }
}
BENCHMARK(BM_Place14_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);

static void BM_Place14(benchmark::State &state)
{
    DesignerRun run;
    DesignerRun::select(3);
    for (auto _ : state) {
        state.PauseTiming();
        bigList(run);
        sheji->rzpgcntrl1->setCurrentWidget(sheji->TabSheet2);
        for (QCheckBox *c : sheji->checkm)
            c->setChecked(true);
        run.dialogs.clear();
        state.ResumeTiming();
        sheji->btn3Click();
        state.PauseTiming();
        if (run.scalar(QStringLiteral("select count(*) from kuaidican where KID=3")).toInt() != 14)
            state.SkipWithError("not all 14 placed");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Place14)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
