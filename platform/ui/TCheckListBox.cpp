#include "platform/ui/TCheckListBox.h"

#include <QAbstractListModel>
#include <vector>

namespace {

// The lines: their texts and which boxes are ticked.
class Lines : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    QStringList texts;
    std::vector<bool> ticked;

    void reset(const QStringList &newTexts)
    {
        beginResetModel();
        texts = newTexts;
        ticked.assign(size_t(texts.size()), false);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(texts.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= texts.size())
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return texts.at(index.row());
        case Qt::CheckStateRole:
            return int(ticked[size_t(index.row())] ? Qt::Checked : Qt::Unchecked);
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= texts.size())
            return false;
        ticked[size_t(index.row())] = value.toInt() == int(Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
    }
};

Lines *lines(QAbstractListModel *m)
{
    return static_cast<Lines *>(m);
}

} // namespace

TCheckListBox::TCheckListBox(QWidget *parent) : QListView(parent), m_lines(new Lines(this))
{
    setModel(m_lines);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lines of one height: the list never measures them one by one.
    setUniformItemSizes(true);
}

int TCheckListBox::count() const
{
    return int(lines(m_lines)->texts.size());
}

QString TCheckListBox::itemText(int row) const
{
    return row >= 0 && row < count() ? lines(m_lines)->texts.at(row) : QString();
}

QStringList TCheckListBox::items() const
{
    return lines(m_lines)->texts;
}

void TCheckListBox::setItems(const QStringList &texts)
{
    lines(m_lines)->reset(texts);
    // A view lays its lines out only at the next turn of the event loop, so
    // a shown list would be drawn once empty and then again with its lines;
    // laid out now, the next paint draws them. A hidden list is laid out
    // when it is shown.
    if (isVisible())
        executeDelayedItemsLayout();
}

int TCheckListBox::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TCheckListBox::setCurrentRow(int row)
{
    if (row < 0 || row >= count()) {
        setCurrentIndex(QModelIndex());
        clearSelection();
        return;
    }
    setCurrentIndex(m_lines->index(row));
}

QString TCheckListBox::currentText() const
{
    return itemText(currentRow());
}

QRect TCheckListBox::itemRect(int row) const
{
    return visualRect(m_lines->index(row));
}

Qt::CheckState TCheckListBox::checkState(int row) const
{
    return row >= 0 && row < count() && lines(m_lines)->ticked[size_t(row)] ? Qt::Checked : Qt::Unchecked;
}

void TCheckListBox::setCheckState(int row, Qt::CheckState state)
{
    m_lines->setData(m_lines->index(row), int(state), Qt::CheckStateRole);
}
