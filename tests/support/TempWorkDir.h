#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A fresh temporary directory made the current directory while it lives,
// as the program works relative to the current directory.
class TempWorkDir
{
public:
    TempWorkDir() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~TempWorkDir() { QDir::setCurrent(m_old); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};
