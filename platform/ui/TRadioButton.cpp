/*
 * Options that a click checks but never unchecks, since auto-exclusivity is off; group links each
 * option's toggled signal so that checking one clears the others.
 */
#include "platform/ui/TRadioButton.h"

#include <QPointer>

TRadioButton::TRadioButton(const QString &text, QWidget *parent) : QRadioButton(text, parent)
{
    setAutoExclusive(false);
}

void TRadioButton::nextCheckState()
{
    if (!isChecked())
        setChecked(true);
}

void TRadioButton::group(const QList<TRadioButton *> &options)
{
    for (TRadioButton *one : options) {
        QList<QPointer<TRadioButton>> others;
        for (TRadioButton *o : options)
            if (o != one)
                others << o;
        QObject::connect(one, &QAbstractButton::toggled, one, [others](bool on) {
            // Clearing another option emits its toggled(false), which stops here, so clearing
            // never cascades.
            if (!on)
                return;
            for (const QPointer<TRadioButton> &o : others)
                if (o)
                    o->setChecked(false);
        });
    }
}
