#include "shell/CamposRegistro.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Types.h"

namespace registro {

platform::db::Field* campo(const platform::db::Dataset* d, const char* nome)
{
    if (!d)
        return nullptr;
    // The name as the lookup reads it, on the stack: the rules look columns up by name
    // dozens of times per item, and the lookup keeps no copy of it.
    char16_t buffer[64];
    qsizetype n = 0;
    for (; nome[n] && n < 64; ++n)
        buffer[n] = char16_t(static_cast<unsigned char>(nome[n]));
    if (nome[n])
        return d->findField(QString::fromLatin1(nome));
    return d->findField(QString::fromRawData(reinterpret_cast<const QChar*>(buffer), n));
}
platform::db::Field* campo(const platform::db::Dataset& d, const char* nome) { return campo(&d, nome); }

QVariant valor(const platform::db::Dataset* d, const char* nome)
{
    const platform::db::Field* f = campo(d, nome);
    return f ? f->value() : QVariant();
}
QVariant valor(const platform::db::Dataset& d, const char* nome) { return valor(&d, nome); }

double numero(const QVariant& v)
{
    // A number is never blank: read as it is, without the text the blank test builds.
    if (platform::db::isNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Double: return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong: return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Int: return double(*static_cast<const int*>(v.constData()));
    default: return platform::db::isBlank(v) ? 0 : v.toDouble();
    }
}
double numero(const platform::db::Dataset* d, const char* nome) { return numero(valor(d, nome)); }
double numero(const platform::db::Dataset& d, const char* nome) { return numero(valor(&d, nome)); }

QString texto(const QVariant& v) { return platform::db::isNull(v) ? QString() : v.toString().trimmed(); }
QString texto(const platform::db::Dataset* d, const char* nome) { return texto(valor(d, nome)); }
QString texto(const platform::db::Dataset& d, const char* nome) { return texto(valor(&d, nome)); }

void define(platform::db::Dataset* d, const char* nome, const QVariant& v)
{
    if (platform::db::Field* f = campo(d, nome))
        f->setValue(v);
}
void define(platform::db::Dataset& d, const char* nome, const QVariant& v) { define(&d, nome, v); }

} // namespace registro
