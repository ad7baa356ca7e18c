#include "edoc/ArquivoExportacao.h"

#include "platform/db/Database.h"
#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/OracleText.h"
#include "platform/db/Query.h"
#include "platform/text/CodePage.h"
#include "platform/text/EditMask.h"
#include "platform/text/Format.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace edoc {

namespace db = platform::db;
namespace text = platform::text;

QString retornaFormatoLayoutArquivo(double idLayout)
{
    db::Query q(QStringLiteral("SELECT FORMATO FROM korva_ven.layout_arquivo_exp_rec WHERE ID_LAYOUT_ARQUIVO_EXP_REC = :id"));
    q.paramByName(QStringLiteral("id")).setAsFloat(idLayout);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("FORMATO")).asString();
}

namespace {

// A number mask of the layout read once: the mask without its fill, its length and whether
// it is written with a comma.
struct MascaraNumeroArquivo {
    QString mascara;   // "," read as ".", "FM" dropped
    qint64 largura = 0;
    bool virgula = false;
    std::optional<db::OracleNumberMask> preparada;
};

MascaraNumeroArquivo preparaMascaraNumeroArquivo(const QString& mascara, db::Connection& conexao)
{
    MascaraNumeroArquivo p;
    p.mascara = mascara;
    p.mascara.replace(u',', u'.');
    p.mascara.remove(QStringLiteral("FM"));
    p.largura = db::oracleLength(p.mascara);
    p.virgula = mascara.contains(u',');
    p.preparada.emplace(QStringLiteral("FM") + p.mascara, conexao.session());
    return p;
}

// TO_CHAR under the mask without its fill, left-padded to the mask's length and trimmed.
QString formataNumeroArquivo(const MascaraNumeroArquivo& p, double valor)
{
    QString r = db::oracleTrim(db::oracleLpad(p.preparada->toChar(valor), p.largura));
    if (p.virgula)
        r.replace(u'.', u',');
    return r;
}

QString espacosArquivo(const QString& mascara, const QString& valor)
{
    const QString v = valor.isEmpty() ? QStringLiteral(" ") : valor;
    const QString m = mascara.isEmpty() ? QStringLiteral(" ") : mascara;
    return db::oracleRpad(v, db::oracleLength(m));
}

QString dataArquivo(const QString& valor, const QString& mascara)
{
    QString m = mascara;
    m.replace(u',', u'.');
    return db::oracleToChar(db::oracleToDate(valor, QStringLiteral("DD/MM/YYYY HH24:MI:SS")), m);
}

} // namespace

QString completarComEspacos(const QString& mascara, const QString& valor)
{
    return espacosArquivo(mascara, valor);
}

QString formatarNumeroMascara(const QString& mascara, double valor)
{
    return formataNumeroArquivo(preparaMascaraNumeroArquivo(mascara, db::mainConnection()), valor);
}

QString formatarDataMascara(const QString& valor, const QString& mascara)
{
    return dataArquivo(valor, mascara);
}

namespace {

bool ehNumero(const db::Field& f)
{
    return f.kind() == db::FieldKind::Float || f.kind() == db::FieldKind::Decimal || f.kind() == db::FieldKind::Integer;
}

bool ehData(const db::Field& f)
{
    return f.kind() == db::FieldKind::Date || f.kind() == db::FieldKind::DateTime;
}

// The text of a value for the time formatting: dates carry their time.
QString textoHora(const db::Field& f)
{
    if (ehData(f) && !f.isNull())
        return f.asDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    return f.asString();
}

std::optional<QDate> leData(const QString& valor)
{
    const QString t = valor.trimmed();
    if (t.isEmpty() || !t.contains(u'/'))
        return std::nullopt;
    const QDate d = text::StrToDateDef(t, QDate());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// The text of an edit mask with blanks for the places the value leaves empty.
QString aplicaMascaraEdicao(const QString& mascara, const QString& valor)
{
    return text::FormatMaskText(mascara.contains(u';') ? mascara : mascara + QStringLiteral(";1; "), valor);
}

struct Coluna {
    const db::Field* campo = nullptr;
    QString nome;
    QString rotulo;   // position + " - " + name, for the error of the column being written
    QString mascara;
    bool textoFixo = false;
    bool zeros = false;
    bool dataTexto = false;
    bool hora = false;
    bool numero = false;
    bool preparada = false;    // the layout's mask read for this file
    MascaraNumeroArquivo mascaraNumero;
};

class Escritor {
public:
    Escritor(db::Dataset& consulta, double idLayout) : m_conexao(db::mainConnection())
    {
        m_formato.setSql(QStringLiteral(
            "SELECT CAMPO, FORMATO, ORDEM, DESCRICAO, PERMITE_EDICAO, ORDEMCAMPOS FROM ("
            " SELECT C.CAMPO, C.FORMATO, C.ORDEM, D.DESCRICAO, D.PERMITE_EDICAO,"
            "        ROW_NUMBER() OVER (ORDER BY C.ORDEM) ORDEMCAMPOS"
            "   FROM korva_ven.layout_exp_rec_campos C"
            "   JOIN korva_ven.v_exp_expedicao_campos_disp D ON D.CAMPO = C.CAMPO"
            "  WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT) X"
            " ORDER BY ORDEMCAMPOS"));
        m_formato.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
        for (int i = 0; i < consulta.fieldCount(); ++i) {
            Coluna c;
            c.campo = &consulta.field(i);
            c.nome = c.campo->displayName();
            c.rotulo = QString::number(i + 1) + QStringLiteral(" - ") + c.nome;
            c.textoFixo = c.nome.startsWith(QStringLiteral("Texto Fixo"));
            c.zeros = c.nome.left(5) == QStringLiteral("Zeros");
            c.dataTexto = c.nome.left(4) == QStringLiteral("Data");
            c.hora = c.nome.toUpper().contains(QStringLiteral("HORA"));
            c.numero = ehNumero(*c.campo);
            m_colunas.push_back(std::move(c));
        }
    }

    std::vector<Coluna>& colunas() { return m_colunas; }

    // The column's mask and its number form, once per file.
    void preparaColuna(Coluna& c, int posicao)
    {
        if (c.preparada)
            return;
        c.mascara = mascara(posicao);
        c.mascaraNumero = preparaMascaraNumeroArquivo(c.mascara, m_conexao);
        c.preparada = true;
    }

    // The layout field's format at this position (its row number in the layout's order; empty
    // past the last field), the layout read once per file (it may be edited between files, not
    // while one is written).
    QString mascara(int posicao)
    {
        if (!m_mascarasLidas) {
            m_formato.open();
            for (m_formato.first(); !m_formato.eof(); m_formato.next()) {
                const int n = int(m_formato.fieldByName(QStringLiteral("ORDEMCAMPOS")).asInteger());
                if (n < 1)
                    continue;
                if (int(m_mascaras.size()) < n)
                    m_mascaras.resize(size_t(n));
                m_mascaras[size_t(n - 1)] = m_formato.fieldByName(QStringLiteral("FORMATO")).asString();
            }
            m_formato.close();
            m_mascarasLidas = true;
        }
        return posicao >= 1 && posicao <= int(m_mascaras.size()) ? m_mascaras[size_t(posicao - 1)] : QString();
    }

    // A number column: its value through the mask; a null one with a "9" mask one blank
    // (when `branco` allows it), else 0 formatted.
    static QString numero(const Coluna& c, bool branco)
    {
        if (c.campo->isNull())
            return branco && c.mascara.startsWith(u'9') ? QStringLiteral(" ") : formataNumeroArquivo(c.mascaraNumero, 0);
        return formataNumeroArquivo(c.mascaraNumero, c.campo->asFloat());
    }

    // A text under a numeric mask: a number (decimal comma or point), a date kept as it
    // is, anything else stops the file.
    static QString numeroDeTexto(const Coluna& c)
    {
        if (c.campo->isNull())
            return formataNumeroArquivo(c.mascaraNumero, 0);
        if (c.campo->kind() != db::FieldKind::Text && c.campo->kind() != db::FieldKind::Clob && !ehData(*c.campo))
            return formataNumeroArquivo(c.mascaraNumero, c.campo->asFloat());
        const QString t = c.campo->asString().trimmed();
        bool ok = false;
        double v = t.toDouble(&ok);   // a decimal point, as the database prints numbers
        if (!ok) {
            try {
                v = text::StrToFloat(t);   // the decimal comma
                ok = true;
            } catch (const text::ConversionError&) {
            }
        }
        if (ok)
            return formataNumeroArquivo(c.mascaraNumero, v);
        if (leData(t))
            return c.campo->asString();
        throw db::Error(QStringLiteral("O valor \"%1\" da coluna %2 não é número nem data, e a máscara \"%3\" é numérica.")
                            .arg(t, c.nome, c.mascara));
    }

    // The date and edit-mask re-formatting of a fixed-width value.
    static QString reformata(const Coluna& c, const QString& valor)
    {
        if (const auto d = leData(valor))
            return text::FormatDateTime(c.mascara, *d);
        if (c.mascara.contains(u'9') && !c.textoFixo) {
            // A number is already shaped by its mask: the edit mask only pads it to the
            // width; across a decimal comma it would shift the digits.
            if (c.numero && std::any_of(c.mascara.begin(), c.mascara.end(),
                                        [](QChar ch) { return ch != u'9' && ch != u'0' && ch != u'#'; }))
                return valor;
            return aplicaMascaraEdicao(c.mascara, valor);
        }
        return valor;
    }

    static QString larguraFixa(const Coluna& c)
    {
        if (c.numero) {
            const QString v = numero(c, true);
            if (c.campo->isNull() && v == QStringLiteral(" "))
                return v;   // a missing number with a "9" mask stays one blank
            return reformata(c, v);
        }
        QString v;
        if (c.textoFixo)
            v = c.mascara;
        else if (c.dataTexto)
            v = c.campo->asString();
        else if (c.hora)
            v = dataArquivo(textoHora(*c.campo), c.mascara);
        else if (!c.mascara.startsWith(u'0') && !c.mascara.startsWith(u'9'))
            v = espacosArquivo(c.mascara, c.campo->asString());
        else
            v = numeroDeTexto(c);
        return reformata(c, v);
    }

    static QString textoComPonto(const Coluna& c)
    {
        QString v = c.campo->asString();
        v.replace(u',', u'.');
        return v;
    }

    static QString virgula(const Coluna& c, bool primeira)
    {
        QString v;
        if (c.numero)
            v = numero(c, primeira);
        else if (c.textoFixo || c.zeros)
            v = c.mascara;
        else if (c.hora)
            v = dataArquivo(textoHora(*c.campo), c.mascara);
        else
            v = textoComPonto(c);
        if (!primeira) {
            if (const auto d = leData(v))
                v = text::FormatDateTime(c.mascara, *d);
            v.replace(u',', u'.');
        }
        return v.trimmed();
    }

    static QString pontoEVirgula(const Coluna& c, bool primeira)
    {
        if (primeira)
            return larguraFixa(c).trimmed();
        QString v;
        if (c.numero) {
            v = numero(c, true);
        } else if (c.textoFixo) {
            v = c.mascara;
            v.replace(u';', u' ');
        } else if (c.zeros) {
            v = c.mascara;
        } else if (c.hora) {
            v = dataArquivo(textoHora(*c.campo), c.mascara);
        } else {
            v = textoComPonto(c);
        }
        return reformata(c, v).trimmed();
    }

    // A CSV value: a number as its mask gives it, anything else as in the fixed-width kind,
    // trimmed.
    static QString csv(const Coluna& c)
    {
        if (c.numero)
            return numero(c, true);
        return larguraFixa(c).trimmed();
    }

    // A JSON member: a number column's value (0 when null) as a JSON number; anything else
    // a string, the fixed text of a "Texto Fixo" column or the value, a date in the mask's
    // date pattern.
    static QString json(const Coluna& c)
    {
        if (c.numero) {
            const double v = c.campo->isNull() ? 0.0 : c.campo->asFloat();
            return textoJson(c.nome) + u':' + QString::number(v, 'g', QLocale::FloatingPointShortest);
        }
        QString v = c.textoFixo ? c.mascara : c.campo->asString();
        if (const auto d = leData(v))
            v = text::FormatDateTime(c.mascara, *d);
        return textoJson(c.nome) + u':' + textoJson(v);
    }

    static QString textoJson(const QString& t)
    {
        QString r = QStringLiteral("\"");
        for (const QChar ch : t) {
            switch (ch.unicode()) {
            case '"': r += QStringLiteral("\\\""); break;
            case '\\': r += QStringLiteral("\\\\"); break;
            case '\n': r += QStringLiteral("\\n"); break;
            case '\r': r += QStringLiteral("\\r"); break;
            case '\t': r += QStringLiteral("\\t"); break;
            default:
                if (ch.unicode() < 0x20)
                    r += QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QLatin1Char('0'));
                else
                    r += ch;
            }
        }
        return r + u'"';
    }

private:
    db::Connection& m_conexao;
    db::Query m_formato;
    std::vector<Coluna> m_colunas;
    std::vector<QString> m_mascaras;
    bool m_mascarasLidas = false;
};

} // namespace

namespace {

void gravaLinhaExportacao(QFile& arquivo, const QString& linha)
{
    const QByteArray bytes = text::toCp1252(linha) + "\r\n";
    if (arquivo.write(bytes) != bytes.size())
        throw db::Error(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
}

} // namespace

void ArquivoExportacao::gerarArquivoExportacao(db::Dataset& consulta, const QString& tipo, double idLayout,
                                               const QString& nomeArquivo)
{
    QFile arquivo(nomeArquivo);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw db::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2").arg(nomeArquivo, arquivo.errorString()));
    const bool csv = tipo == QStringLiteral("E");
    const bool json = tipo == QStringLiteral("J");
    if (tipo != QStringLiteral("T") && tipo != QStringLiteral("P") && tipo != QStringLiteral("F") && !csv && !json)
        return;

    if (!consulta.active())
        consulta.open();
    Escritor escritor(consulta, idLayout);
    auto& colunas = escritor.colunas();
    if (csv) {
        QStringList titulos;
        for (const Coluna& c : colunas)
            titulos << c.nome;
        gravaLinhaExportacao(arquivo, titulos.join(u';'));
    }
    QString documentoJson;
    consulta.first();
    while (!consulta.eof()) {
        QString linha;
        for (int i = 0; i < int(colunas.size()); ++i) {
            Coluna& c = colunas[size_t(i)];
            m_colunaAtual = c.rotulo;
            escritor.preparaColuna(c, i + 1);
            if (tipo == QStringLiteral("F")) {
                linha += Escritor::larguraFixa(c);
            } else if (tipo == QStringLiteral("T")) {
                if (i > 0)
                    linha += u',';
                linha += Escritor::virgula(c, i == 0);
            } else if (csv) {
                if (i > 0)
                    linha += u';';
                linha += Escritor::csv(c);
            } else if (json) {
                if (i > 0)
                    linha += u',';
                linha += Escritor::json(c);
            } else {
                if (i > 0)
                    linha += u';';
                linha += Escritor::pontoEVirgula(c, i == 0);
            }
        }
        if (json)
            documentoJson += (documentoJson.isEmpty() ? QString() : QStringLiteral(",")) + u'{' + linha + u'}';
        else
            gravaLinhaExportacao(arquivo, linha);
        consulta.next();
    }
    if (json)
        gravaLinhaExportacao(arquivo, u'[' + documentoJson + u']');
}

} // namespace edoc
