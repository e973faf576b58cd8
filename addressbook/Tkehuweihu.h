#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AddressBook;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTableView;
class TDBGridLink;
class TFDQuery;

// The address book: recipient and sender contacts with their addresses.
// The check box "发件人" chooses the kind of contact the window lists and
// saves; the main window sets it before it shows the window.
class Tkehuweihu : public QWidget
{
    Q_OBJECT
public:
    explicit Tkehuweihu(QWidget *parent = nullptr);

    // Top panel
    QWidget *Panel1;
    QPushButton *Button2;          // 保存
    QPushButton *Button1;          // 新增联系人
    QLabel *Label2;                // 导出格式：
    QRadioButton *RadioButton1;    // CVS
    QRadioButton *RadioButton2;    // XML
    QPushButton *BitBtn2;          // 导出
    QPushButton *Button3;          // 导入

    // The name box and the eight address boxes with their labels
    QLabel *Label1;
    QLineEdit *Edit8;              // 名称 (kehu.Name)
    QLabel *Label8;                // 收件人 / 发件人
    QLineEdit *Edit1;              // shname
    QLabel *Label3;
    QLineEdit *Edit13;             // youbian
    QLabel *Label4;
    QLineEdit *Edit11;             // diqu
    QLabel *Label5;
    QLineEdit *Edit14;             // phone
    QLabel *Label6;
    QLineEdit *Edit12;             // TEL
    QLabel *Label7;
    QLineEdit *Edit15;             // address
    QLabel *Label9;
    QLineEdit *Edit16;             // gongsi
    QLabel *Label10;
    QLineEdit *Edit2;              // beizu
    QCheckBox *checkbox1;          // 发件人

    // Grids: contacts (FDQuery2) and the addresses of one contact (FDQuery3)
    QTableView *DBGrid1;
    QTableView *DBGrid2;
    QStatusBar *StatusBar1;
    QList<QLabel *> Panels;        // the status bar's five panels

    // ActionList1
    QAction *xiulianx;             // 修改联系人
    QAction *xzlianx;              // 新增联系人
    QAction *xinzdiz;              // 新增地址 (of the selected contact)
    QAction *shanlixi;             // 删除联系人
    QAction *shandiz;              // 删除地址
    QAction *xiudizhi;             // 修改地址, always disabled
    QAction *shuaxin;              // 刷新
    QAction *shua3;                // the address list
    QAction *daochu;               // 导出
    QAction *daoru;                // 导入

    QMenu *PopupMenu1;             // contact grid
    QMenu *PopupMenu2;             // address grid
    QAction *N5;                   // 新增地址 (of the selected address's owner)

    // Window state
    QString str1;                  // Id of the contact whose addresses are listed; empty until the first
    bool xiugaikehu = false;       // the next save edits the selected contact
    bool xiugaiadd = false;        // the next save edits the selected address

    // Handlers
    void FormShow();
    void checkbox1Click();
    void DBGrid1CellClick();
    void xiulianxExecute();
    void DBGrid2DblClick();
    void Button2Click();
    void xzlianxExecute();
    void xinzdizExecute();
    void N5Click();
    void shanlixiExecute();
    void shandizExecute();
    void shuaxinExecute();
    void shua3Execute();
    void daochuExecute();
    void daoruExecute();

    // The grid links, made once the data window exists.
    TDBGridLink *DataSource1();
    TDBGridLink *DataSource2();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The current row's value at a position of a grid, as text; empty
    // when the grid shows no row.
    static QString gridText(TFDQuery *query, int column);
    QString selectedContactId() const;
    QString selectedContactName() const;
    QString selectedAddressId() const;
    QString selectedAddressOwner() const;
    QList<QLineEdit *> addressBoxes() const;
    void loadAddressBoxes(const QStringList &address);
    QStringList addressTexts() const;
    AddressBook book() const;
    void setContactColumns();
    void setAddressColumns();

    TDBGridLink *m_link1 = nullptr;
    TDBGridLink *m_link2 = nullptr;
};

extern Tkehuweihu *kehuweihu;
