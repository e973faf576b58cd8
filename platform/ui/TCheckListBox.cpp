#include "platform/ui/TCheckListBox.h"

#include <QEvent>
#include <QStyledItemDelegate>

namespace {

class CheckLineDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->features & QStyleOptionViewItem::HasCheckIndicator)
            && (index.flags() & Qt::ItemIsUserCheckable)) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = Qt::Unchecked;
        }
    }

    // A box never ticked has no value yet; the user's first press or key
    // gives it the value it shows, so the usual handling ticks it.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            if ((model->flags(index) & Qt::ItemIsUserCheckable) && !index.data(Qt::CheckStateRole).isValid())
                model->setData(index, int(Qt::Unchecked), Qt::CheckStateRole);
            break;
        default:
            break;
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
};

} // namespace

TCheckListBox::TCheckListBox(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new CheckLineDelegate(this));
    // Lines of one height: the list never measures them one by one.
    setUniformItemSizes(true);
}
