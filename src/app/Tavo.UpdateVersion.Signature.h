#pragma once

#include <QByteArray>
#include <QString>

namespace tavo {

// An update installer runs only when it carries the signature of the key
// compiled into the program (docs/updates.md): the service publishes, beside
// each installer, its detached signature at the installer's address + ".sig",
// the 64 bytes of an Ed25519 signature of the installer's bytes
// ("openssl pkeyutl -sign -rawin"). No key is ever fetched.

// Where the signature of the installer at `link` is published.
QString UpdateSignatureUrl(const QString& link);

// Whether the program holds a key to check installers with (a build given no
// key refuses every update).
bool HasUpdateKey();

// Empty when `signature` is the program's key's signature of `content`;
// otherwise why it is not, in a few words for the operator.
QString CheckUpdateSignature(const QByteArray& content, const QByteArray& signature);
// The same for the file at `installer`.
QString CheckUpdateSignatureOfFile(const QString& installer, const QByteArray& signature);

} // namespace tavo
