/*
 * Builds a Qt Test program whose class declares no test slots.
 */
#include <QtTest>
class TestLibreOfficeImport : public QObject { Q_OBJECT };
QTEST_MAIN(TestLibreOfficeImport)
#include "test_libreoffice_import.moc"
