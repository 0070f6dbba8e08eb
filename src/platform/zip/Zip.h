#pragma once

#include <QString>
#include <QStringList>

// The ZIP component: a packer that writes an archive of files stored under
// their bare names, and an unpacker that writes an archive's entries flat
// into one folder.

class ZipPacker {
public:
    QString DestinationZipFile;

    // A file, or a folder path ending in a wildcard pattern ("/data/*.jpg",
    // matched without regard to letter case). Each file becomes an entry
    // under its bare name; a pattern without matches adds nothing, and a name
    // already added is not added twice.
    void AddFileToZip(const QString &path);

    // Writes the archive; false (with lastError) when it could not be
    // written. An earlier file of that name is replaced only once the new
    // archive is complete.
    bool Zip();

    QStringList entries() const;
    QString lastError() const { return m_error; }

private:
    QStringList m_files;
    QString m_error;
};

class ZipUnpacker {
public:
    QString ZipFileName;
    QString ExtractDir;
    int ExtractList = 0; // 0: every entry

    // Writes every file entry into ExtractDir under its bare name. An archive
    // is outside input: folders, links and names that would leave ExtractDir
    // ("..", absolute paths) never write outside it, and no entry is written
    // past the size it declares. False (with lastError) when the archive
    // can't be read, when its entries' declared sizes, together, are larger
    // than the free space of ExtractDir's disk (then nothing is written), or
    // when an entry holds more than it declares (then what was written of the
    // archive is removed again); entries that can't be written are skipped.
    bool Unzip();

    QStringList extracted() const { return m_extracted; }
    QString lastError() const { return m_error; }
    // The last Unzip refused the archive for want of space.
    bool noRoom() const { return m_noRoom; }
    // The last Unzip refused the archive: an entry lied about its size.
    bool damaged() const { return m_damaged; }

private:
    QStringList m_extracted;
    QString m_error;
    bool m_noRoom = false;
    bool m_damaged = false;
};
