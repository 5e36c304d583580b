#pragma once
// What a file that comes from the cloud store may become on this computer. Only the kinds this
// application exchanges are kept, told by their first bytes; the name the sender chose never
// picks the folder, hides the file or makes it a program.
#include <QByteArray>
#include <QString>

namespace ReceivedFile {

enum class Kind { none, pdf, xlsx, png };

Kind kindOf(const QByteArray& bytes);

// A plain file name in the folder that ends in the kind's extension: no folders, no control or
// reserved characters, no leading or trailing dots and blanks, no device names; a previous
// extension that names another kind is dropped ("informe.pdf.exe" with PDF bytes is "informe.pdf");
// a name too long for the file system is cut.
QString localName(const QString& sentName, Kind kind);

}  // namespace ReceivedFile
