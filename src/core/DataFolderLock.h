#pragma once

#include <QLockFile>
#include <QString>

// The data folder's work files have fixed names, so one copy of the program
// at a time may use it: the copy that holds this lock, for its whole run. A
// lock left by a copy that crashed is taken over.
class DataFolderLock {
public:
    explicit DataFolderLock(const QString &dataFolder);

    enum class Outcome {
        Held,          // this copy has the folder
        HeldElsewhere, // another running copy has it
        Unavailable,   // no lock could be written: a folder that can't be made or written
    };
    // Creates the folder when it is missing; touches nothing else in it.
    Outcome tryLock();

    static QString lockFileName();

private:
    QString m_folder;
    QLockFile m_lock;
};
