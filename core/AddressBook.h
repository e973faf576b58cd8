#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

class TFDConnection;
class TFDQuery;
class TransactionGuard;

// The address book: contacts (table kehu; ty 1 a sender, 0 a recipient)
// and their addresses (kehuaddress). Every row of kehuaddress is written
// here: by the address book window, by its comma-separated and XML imports
// and by the spreadsheet address import. What the user sees as one change
// (a contact with its address, a contact deleted with its addresses) is one
// transaction; inside an import's transaction a contact with its address
// is one row of the import's guard, so a failing address takes back its
// contact and nothing else.
//
// Ids come from the grids as texts, as the window reads them.
class AddressBook
{
public:
    explicit AddressBook(TFDConnection *conn);

    // The eight address columns in the order they are read and written:
    // shname, gongsi, diqu, youbian, phone, TEL, address, beizu.
    static const QStringList &addressColumns();
    // An address as eight texts in that order.
    using Address = QStringList;

    // The grids: the contacts of one kind (1 senders, 0 recipients); the
    // addresses of one contact, whatever its kind; the export, every
    // address whose contact exists, its id first.
    static void openContacts(TFDQuery &grid, int kind);
    static void openAddresses(TFDQuery &grid, const QString &contactId);
    static void openExport(TFDQuery &query);

    // The address grids of the main window, from which the print list is
    // filled: each row the contact's kind, then the address's id, shname,
    // youbian, gongsi, diqu, phone, TEL, address and beizu. Every address
    // of every recipient; the addresses of every contact of a name; the
    // recipients' addresses whose person, street address and mobile contain
    // the three texts ("%" and "_" match any text and any character).
    static const int pickFirstField = 2;   // shname
    static void openRecipientAddresses(TFDQuery &grid);
    static void openAddressesNamed(TFDQuery &grid, const QString &name);
    static void findRecipientAddresses(TFDQuery &grid, const QString &person, const QString &street,
                                       const QString &mobile);
    // The names of the recipients (kind 0) and of every other contact, in
    // the order of the table.
    void names(QStringList &recipients, QStringList &others);

    // A contact's name; empty when there is none.
    QString contactName(const QString &contactId);
    // A contact's first address, or an address by its id. A value that
    // holds nothing, or no address at all, gives empty texts.
    Address firstAddress(const QString &contactId);
    Address address(const QString &addressId);

    // Saves a contact of the given kind and name with an address, both or
    // neither. The contact is the one of 'contactId', or without it the
    // first of that name, or a new one; it gets the kind and the name. The
    // address is the one of 'addressId', or without it the contact's first,
    // or a new one; it gets the contact and the eight texts. Gives the
    // contact's id.
    qlonglong save(const QString &contactId, int kind, const QString &name, const QString &addressId,
                   const Address &address);
    // A new address of a contact.
    void addAddress(const QString &contactId, const Address &address);
    // A contact with all of its addresses, both or neither.
    void deleteContact(const QString &contactId);
    void deleteAddress(const QString &addressId);

    // A new recipient contact named 'name' with one address, whose person
    // is the name and whose further texts are 'details': gongsi, diqu,
    // youbian, phone, TEL, address (the remark stays NULL). Both or
    // neither: they are one row of the guard 'tx' (an import's), which
    // takes back a row whole.
    void addRecipient(TransactionGuard &tx, const QString &name, const QStringList &details);

    // Addresses without a contact, as the imports bring them.
    // A line of a comma-separated file: items 0 to 7 are the eight texts,
    // and a ninth item is ignored; a line of any other count of items is
    // refused. The texts are bound over the items' characters, not copied.
    void addUnowned(const QList<QStringView> &items);
    // The rows of a dataset (an XML dataset file): column i of each row
    // goes into column i of id and the eight texts (a value that holds
    // nothing stays NULL), the id kept. A dataset of more than nine columns
    // or an id beyond 2^53 is refused at its row. Runs as an import: the
    // rows before a refused one stay.
    void importDataset(TFDQuery &source);

private:
    static QString insertStatement(const QStringList &columns);
    static const QString &ownedInsert();
    void insertAddress(const QString &insert, const QVariantList &values);
    qlonglong insertContact(int kind, const QString &name);
    void prepareRecipientRow();

    TFDConnection *m_conn;
};
