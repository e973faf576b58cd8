/*
 * Checks the designer's picture and paper size: which picture and size a tree selection loads, how
 * a picture chosen with a file dialog waits until "保存数据 " writes it into kuaidpic for the template
 * it was chosen for, and which sizes that save refuses. Files puts picture files into the run's
 * directory and tells stored or shown pictures apart. step reads a small script that drives the
 * designer's edits, buttons and queued dialog answers. picRows reads kuaidpic back as text. Each
 * slot makes its own DesignerRun, drives the window, then compares the tables, the picture on
 * screen and the messages shown.
 */
#include "DesignerFixture.h"

#include "platform/ui/TMemo.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <functional>

// The designer window: its frame, the template tree's commands and the
// labels of the selection.
// The designer's picture and paper size: loading on selection, choosing a
// picture, and what "保存数据 " stores.
class TestShejiPicture : public QObject
{
    Q_OBJECT

    // Picture files in the working directory, named as a user might.
    struct Files {
        // Kept as bytes so that nameOf can recognise a stored picture by exact equality with what
        // was written to form.jpg.
        QByteArray form = DesignerRun::fixture();
        // A 600x400 drawing; shownName tells it from the fixture by this size.
        QByteArray other = FormPicture::jpeg(FormPicture::draw(600, 400));
        explicit Files(DesignerRun &run)
        {
            // Two readable pictures, then a text file and an empty file that both carry a .jpg
            // name; the data rows expect the last two to produce a message naming the file and to
            // change nothing.
            write(run.dir.file(QStringLiteral("form.jpg")), form);
            write(run.dir.file(QStringLiteral("OTHER.JPG")), other);
            write(run.dir.file(QStringLiteral("bad.jpg")), "JFIF? no, just text");
            write(run.dir.file(QStringLiteral("empty.jpg")), QByteArray());
        }
        static void write(const QString &name, const QByteArray &bytes)
        {
            QFile f(name);
            // On failure QVERIFY records the test as failed but returns only from write, not from
            // the slot.
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // A NULL pic column reads "-", exact byte matches read "form" or "other", and anything
        // else, such as a re-encoded copy, reads "?".
        QString nameOf(const QVariant &pic) const
        {
            if (pic.isNull())
                return QStringLiteral("-");
            const QByteArray b = pic.toByteArray();
            return b == form ? QStringLiteral("form") : b == other ? QStringLiteral("other") : QStringLiteral("?");
        }
        // Goes by the decoded picture's size, because the picture on screen no longer has the
        // file's bytes. 2480x1417 is the fixture's size (selectionLoadsPicture checks it), 600x400
        // is other's, and an empty size means nothing is shown.
        static QString shownName(const TImage *image)
        {
            const QSize s = image->picture().size();
            return s == QSize(2480, 1417) ? QStringLiteral("form")
                   : s == QSize(600, 400)  ? QStringLiteral("other")
                   : s.isEmpty()           ? QStringLiteral("-")
                                           : QStringLiteral("?");
        }
    };

    // The picture rows as "KID:pWidth:PHeight:picture".
    static QStringList picRows(DesignerRun &run, const Files &files)
    {
        // A separate query on the run's connection, so the rows are read from the table rather
        // than from the designer's own state.
        TFDQuery q;
        q.setConnection(&run.conn());
        q.Open(QStringLiteral("select KID,pWidth,PHeight,pic from kuaidpic order by KID"));
        QStringList out;
        // One string per row, ordered by KID; a template 3 saved at 210x120 with form.jpg reads
        // "3:210:120:form".
        for (int r = 0; r < q.RecordCount(); ++r)
            out << QStringLiteral("%1:%2:%3:%4").arg(TField::textOf(q.value(r, 0)),
                                                    TField::textOf(q.value(r, 1)),
                                                    TField::textOf(q.value(r, 2)),
                                                    files.nameOf(q.value(r, 3)));
        return out;
    }

    // Runs one step of a script on the designer:
    //   "sel N", "add CAPTION FILE", "change FILE", "save", "size W H",
    //   "block N" (a row with id N that the tree does not show, so the next
    //   add, which takes that id, fails), "refuse" (a trigger that refuses
    //   every new template row), "overwrite NAME WITH" (a file's
    //   bytes replaced by another's).
    // A caption "_" is empty, "~" two blanks; a file "-" cancels the dialog.
    static void step(DesignerRun &run, const QString &line)
    {
        const QStringList w = line.split(QLatin1Char(' '));
        const QString cmd = w[0];
        // Queues the answer before the button that opens the file dialog is clicked; with no
        // answer queued the dialog ends without a file.
        auto file = [&](const QString &name) {
            if (name != QStringLiteral("-"))
                run.dialogs.answerFile(run.dir.file(name));
        };
        if (cmd == QStringLiteral("sel")) {
            DesignerRun::select(w[1].toInt());
        } else if (cmd == QStringLiteral("add")) {
            QString caption = w[1];
            if (caption == QStringLiteral("_"))
                caption.clear();
            if (caption == QStringLiteral("~"))
                caption = QStringLiteral("  ");
            // The caption must be in edtCaption before btnAdd is clicked, because the add uses the
            // caption that is there when it runs.
            sheji->edtCaption->setText(caption);
            file(w[2]);
            sheji->btnAdd->click();
        } else if (cmd == QStringLiteral("change")) {
            file(w[1]);
            // Button5 opens the file dialog and, as the data rows show, makes the file the pending
            // picture of the selected template.
            sheji->Button5->click();
        } else if (cmd == QStringLiteral("save")) {
            sheji->Button6->click();
        } else if (cmd == QStringLiteral("size")) {
            // Edit15 is the width and Edit16 the height in millimetres; they start at 210 and 120.
            sheji->Edit15->setText(w[1]);
            sheji->Edit16->setText(w[2]);
        } else if (cmd == QStringLiteral("refuse")) {
            run.exec(QStringLiteral("create trigger refuse before insert on kuaidname "
                                    "begin select raise(abort, 'refused'); end"));
        } else if (cmd == QStringLiteral("block")) {
            // The row is read back in the "added" column as "4:99:隐", because the query there
            // lists every kuaidname row above id 3.
            run.exec(QStringLiteral("insert into kuaidname (Id,PID,CAPTION) values(:1,99,'隐')"), {w[1].toInt()});
        } else if (cmd == QStringLiteral("overwrite")) {
            // The old file is removed first because QFile::copy does not replace an existing file.
            QFile::remove(run.dir.file(w[1]));
            QVERIFY(QFile::copy(run.dir.file(w[2]), run.dir.file(w[1])));
        } else {
            // QFAIL returns only from step, so the script loop in the caller keeps going after an
            // unknown step.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + line));
        }
    }

private slots:
    void selectionLoadsPicture()
    {
        DesignerRun run;
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(2,210,120,:1)"),
                 {DesignerRun::fixture()});
        run.exec(QStringLiteral("insert into kuaidpic (KID,pWidth,PHeight,pic) values(3,297,25,:1)"),
                 {FormPicture::jpeg(FormPicture::draw(500, 1000))});
        DesignerRun::select(2);
        // The panel is the paper size in pixels at 96 per inch: 210 mm gives 210/25.4*96 = 793.7,
        // so 794, and 120 mm gives 453.5, so 454. The picture is stretched over the whole panel.
        QCOMPARE(sheji->Panel2->size(), QSize(794, 454));
        QCOMPARE(sheji->Image1->size(), QSize(794, 454));
        QCOMPARE(sheji->Image1->picture().size(), QSize(2480, 1417));
        DesignerRun::select(3);
        QCOMPARE(sheji->Edit15->text(), QStringLiteral("297"));
        QCOMPARE(sheji->Edit16->text(), QStringLiteral("25"));
        // 297 mm gives 1122.5, so 1123, and 25 mm gives 94.49, so 94.
        QCOMPARE(sheji->Panel2->size(), QSize(1123, 94));
        // The 500x1000 picture keeps its proportions within the 1123x94 panel: height 94, width
        // 47, centred at (1123-47)/2 = 538.
        QCOMPARE(sheji->Image1->shownRect(), QRect(538, 0, 47, 94));
        // A template without a picture row keeps what was shown.
        DesignerRun::select(1);
        QCOMPARE(sheji->Panel2->size(), QSize(1123, 94));
        QCOMPARE(sheji->Image1->picture().size(), QSize(500, 1000));
        // Loading on selection shows no dialog, even when no picture row is found.
        QVERIFY(run.dialogs.shown.isEmpty());
    }

    // Gives templates 1, 2 (below 1), 3 and 4 (below 2) each an element row,
    // a picture row and a print list.
    void pendingPicture_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("pictures");   // kuaidpic afterwards
        // Rows as "Id:PID:CAPTION"; a template added under the root shows PID 0.
        QTest::addColumn<QStringList>("added");      // kuaidname rows beyond the first three
        QTest::addColumn<QString>("shown");          // the picture on screen at the end
        // Each expected message only has to be contained in the message that was shown, in the
        // same order.
        QTest::addColumn<QStringList>("messages");

        const QString ok = QStringLiteral("保存模板成功");
        const QString none = QStringLiteral("还没有底图");
        // The add alone writes no kuaidpic row; the save stores the new template 4 at the default
        // 210x120 with form.
        QTest::newRow("add with picture, then save")
            << QStringList{"add 中通 form.jpg", "save"} << QStringList{"4:210:120:form"}
            << QStringList{"4:0:中通"} << "form" << QStringList{ok};
        // Template 3 stores OTHER.JPG. The new template then shows form.jpg right away, although
        // it has no picture row yet.
        QTest::newRow("new template without picture row shows the chosen picture")
            << QStringList{"sel 3", "change OTHER.JPG", "save", "sel 1", "add 中通 form.jpg"}
            << QStringList{"3:210:120:other"} << QStringList{"4:0:中通"} << "form" << QStringList{ok};
        // The empty caption adds nothing. The form.jpg chosen for that add does not reach template
        // 3: its save stores the size with a NULL picture, reports success, then "还没有底图".
        QTest::newRow("empty caption sets the flag, a later save stores the size")
            << QStringList{"add _ form.jpg", "sel 3", "save"} << QStringList{"3:210:120:-"}
            << QStringList{} << "-" << QStringList{"输入快递名称", ok, none};
        QTest::newRow("caption of blanks is added")
            << QStringList{"add ~ form.jpg"} << QStringList{} << QStringList{"4:0:  "} << "form"
            << QStringList{};
        QTest::newRow("cancelled dialog adds nothing")
            << QStringList{"add 中通 -", "sel 3", "save"} << QStringList{"3:210:120:-"}
            << QStringList{} << "-" << QStringList{ok, none};
        // The second save still stores form after form.jpg was replaced by other's bytes, so the
        // file is not read again after it was chosen.
        QTest::newRow("two saves after one choice store the picture once")
            << QStringList{"sel 3", "change form.jpg", "save", "overwrite form.jpg OTHER.JPG", "save"}
            << QStringList{"3:210:120:form"} << QStringList{} << "form" << QStringList{ok, ok};
        // The add takes id 4, which the blocking row already holds, so no template is added and
        // form is dropped rather than given to template 3.
        QTest::newRow("picture chosen for a failed add reaches no template")
            << QStringList{"block 4", "add 中通 form.jpg", "sel 3", "save"}
            << QStringList{"3:210:120:-"} << QStringList{"4:99:隐"} << "-" << QStringList{ok, none};
        // Choosing a picture for the add replaces the one pending for template 3, and the refused
        // add then drops it, so template 3 stores no picture.
        QTest::newRow("picture pending for a template, then chosen for a failed add, reaches neither")
            << QStringList{"sel 3", "change OTHER.JPG", "refuse", "add 中通 form.jpg", "sel 3", "save"}
            << QStringList{"3:210:120:-"} << QStringList{} << "-" << QStringList{ok, none};
        // Template 3's save stores no picture and reports "还没有底图"; the picture stays with template
        // 1 and is stored at template 1's save.
        QTest::newRow("picture chosen for one template is not saved into another")
            << QStringList{"sel 1", "change form.jpg", "sel 3", "save", "sel 1", "save"}
            << QStringList{"1:210:120:form", "3:210:120:-"} << QStringList{} << "form"
            << QStringList{ok, none, ok};
        // Each unreadable file shows a message containing its name and leaves form pending, so the
        // save still stores form.
        QTest::newRow("a file that is no JPEG puts the pending picture back")
            << QStringList{"sel 3", "change form.jpg", "change bad.jpg", "change empty.jpg", "save"}
            << QStringList{"3:210:120:form"} << QStringList{} << "form"
            << QStringList{"bad.jpg", "empty.jpg", ok};
        QTest::newRow("adding with a file that is no JPEG adds nothing")
            << QStringList{"add 中通 bad.jpg"} << QStringList{} << QStringList{} << "-"
            << QStringList{"bad.jpg"};
        // 210.5 rounds to 210 and 211.5 to 212, each to the even neighbour.
        QTest::newRow("decimals are rounded half to even")
            << QStringList{"sel 3", "size 210.5 211.5", "save"} << QStringList{"3:210:212:-"}
            << QStringList{} << "-" << QStringList{ok, none};
        // Index 0 is the root "快递"; its save writes KID 0 at the typed 100x50.
        QTest::newRow("root saves as template 0")
            << QStringList{"sel 0", "change OTHER.JPG", "size 100 50", "save"}
            << QStringList{"0:100:50:other"} << QStringList{} << "other" << QStringList{ok};
    }
    void pendingPicture()
    {
        QFETCH(QStringList, script);
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, added);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        DesignerRun run;
        Files files(run);
        for (const QString &line : script)
            step(run, line);
        QCOMPARE(picRows(run, files), pictures);
        QCOMPARE(run.rows(QStringLiteral("select Id,PID,CAPTION from kuaidname where Id > 3 order by Id")), added);
        QCOMPARE(Files::shownName(sheji->Image1), shown);
        const QStringList got = run.dialogs.messages();
        // Comparing the counts first keeps the loop below within both lists.
        QCOMPARE(got.size(), messages.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(got[i].contains(messages[i]), qPrintable(got[i]));
    }

    void sizeRefused_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message");
        // The accepted range is 1 to 2000 mm after rounding, checked for the width first; 0.5
        // rounds to 0 and is refused.
        QTest::newRow("zero") << "0" << "120" << "快递单宽度应在1到2000毫米之间。";
        QTest::newRow("rounds to zero") << "210" << "0.5" << "快递单高度应在1到2000毫米之间。";
        QTest::newRow("negative") << "-5" << "120" << "快递单宽度应在1到2000毫米之间。";
        QTest::newRow("too large") << "210" << "5000" << "快递单高度应在1到2000毫米之间。";
        // The width holds the letter O in place of a zero, so the conversion to a number fails
        // with its own message.
        QTest::newRow("no number") << "21O" << "120" << "'21O' is not a valid floating point value";
    }
    void sizeRefused()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        DesignerRun run;
        Files files(run);
        step(run, QStringLiteral("sel 3"));
        step(run, QStringLiteral("change form.jpg"));
        sheji->Edit15->setText(width);
        sheji->Edit16->setText(height);
        sheji->Button6->click();
        QCOMPARE(run.dialogs.messages(), QStringList{message});
        // A refused save writes no kuaidpic row at all, not even the size.
        QCOMPARE(run.scalar(QStringLiteral("select count(*) from kuaidpic")).toInt(), 0);
        // The pending picture is still there for the next save.
        step(run, QStringLiteral("size 2000 1"));
        sheji->Button6->click();
        QCOMPARE(picRows(run, files), QStringList{"3:2000:1:form"});
    }

    // A new template's form is laid out, before its first save, at the
    // size in the size boxes (the defaults, or what the user typed): the
    // first save draws the same panel and picture, so a box laid out over
    // the form stays on its field.
    void layoutBeforeFirstSaveIsTheSavedOne_data()
    {
        QTest::addColumn<QString>("width");   // typed after the picture is shown; empty: not typed
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("panel");
        QTest::newRow("default size") << "" << "" << QSize(794, 454);
        // 150 mm gives 150/25.4*96 = 566.9, so 567; 100.4 mm is first rounded to 100, which gives
        // 377.95, so 378.
        QTest::newRow("size typed") << "150" << "100.4" << QSize(567, 378);
    }

    void layoutBeforeFirstSaveIsTheSavedOne()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, panel);
        DesignerRun run;
        Files files(run);
        step(run, QStringLiteral("add 新快递 form.jpg"));
        const int kid = run.scalar(QStringLiteral("select max(Id) from kuaidname")).toInt();
        // Until the first save the new template has only a pending picture and no kuaidpic row.
        QCOMPARE(run.scalar(QStringLiteral("select count(*) from kuaidpic")).toInt(), 0);
        if (!width.isEmpty()) {
            // selectAll and then typing replaces the whole field, as a user would; the panel must
            // already follow the typed size, with no save yet.
            for (auto [box, text] : {std::pair{sheji->Edit15, width}, std::pair{sheji->Edit16, height}}) {
                box->selectAll();
                QTest::keyClicks(box, text);
            }
        }
        QCOMPARE(sheji->Panel2->size(), panel);
        QCOMPARE(sheji->Image1->size(), panel);
        // A box over the form, laid out before the save.
        run.exec(QStringLiteral("insert into kuaidican (mocanid,KID,moren,biaoti,top,left,heigh,widt,leixin) "
                                "values(1,:1,1,'收件人姓名',200,300,28,120,0)"),
                 {kid});
        // Rebuilds the boxes from kuaidican, so the row inserted directly above gets a box laid
        // out on the unsaved panel.
        sheji->actshuakuaidExecute();
        const QRect shown = sheji->Image1->shownRect();
        QCOMPARE(sheji->memo1m.size(), 1);
        const QRect box = sheji->memo1m[0]->geometry();

        // Clears the earlier messages so that only the save's message is compared.
        run.dialogs.clear();
        sheji->Button6->click();
        QCOMPARE(run.dialogs.messages(), QStringList{QStringLiteral("保存模板成功")});
        // The save must lay out the same panel, picture rectangle and box geometry as before it,
        // so the box stays on its field.
        QCOMPARE(sheji->Panel2->size(), panel);
        QCOMPARE(sheji->Image1->shownRect(), shown);
        QCOMPARE(sheji->memo1m[0]->geometry(), box);
    }

    void savedSizeShownBack()
    {
        DesignerRun run;
        DesignerRun::select(3);
        step(run, QStringLiteral("size 210.5 296.6"));
        sheji->Button6->click();
        // The stored, rounded millimetres are written back into the size fields: 210.5 becomes 210
        // and 296.6 becomes 297.
        QCOMPARE(sheji->Edit15->text(), QStringLiteral("210"));
        QCOMPARE(sheji->Edit16->text(), QStringLiteral("297"));
        // 210 mm is 794 px and 297 mm is 1123 px.
        QCOMPARE(sheji->Panel2->size(), QSize(794, 1123));
        // Nothing selected: the save does nothing.
        DesignerRun::select(-1);
        run.dialogs.clear();
        sheji->Button6->click();
        // With nothing selected the save shows no dialog, not even the success message.
        QVERIFY(run.dialogs.shown.isEmpty());
    }
};

QTEST_MAIN(TestShejiPicture)
#include "test_sheji_picture.moc"
