/*
 * Turns a list of invoice keys into pipe-separated NF-e records, writes them to one file and
 * stores a copy per invoice. gera checks the request, sets the statements for the document type
 * and has pedidas put the requested keys in clause list 1, which the header statement filters by,
 * so that step must come before Q_NF is opened. monta walks the header rows, and nota builds one
 * invoice from the current Q_NF row together with the item, reference, complement and title
 * statements. The MontagemNFeTexto of that pass feeds the file name, the file, the stored copies
 * and the list of invoices left out.
 */
#include "edoc/NFeTexto.h"

#include "edoc/NFeTextoConsultas.h"

#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/files/PartialFile.h"
#include "platform/text/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace edoc {

namespace db = platform::db;

namespace {

// Upper limit of one request, checked in validaPedidoNFeTexto before a statement runs: 200 keys
// pass, 201 are refused.
constexpr int kMaximoNotas = 200;
// Cap in characters on the complementary text, applied in complemento and again once the reference
// text is joined. left() keeps the beginning, so the reference text at the end is what gets cut.
constexpr int kMaximoComplemento = 4344;
const QChar kCR = u'\r';

// The step's text, a carriage return and the database's message.
[[noreturn]] void relanca(const QString& etapa, const std::exception& e)
{
    // The cast finds out whether the exception carries a database message; otherwise what() is
    // read as UTF-8. Either way the caller receives a db::Error and needs one kind of handler.
    const auto* erro = dynamic_cast<const db::Error*>(&e);
    throw db::Error(etapa + kCR + (erro ? erro->message() : QString::fromUtf8(e.what())));
}

// Runs one step and puts the step's text in front of the message of a std::exception it raises.
// Nested steps would collect both texts, the outer one first.
template <typename F>
void comEtapa(const QString& etapa, F&& f)
{
    try {
        f();
    } catch (const db::Abort&) {
        // Abort passes on unchanged and has to be caught first: if it derives from std::exception,
        // the handler below would turn it into an ordinary error with a step text.
        throw;
    } catch (const std::exception& e) {
        relanca(etapa, e);
    }
}

// One record: its identifier and fields, each followed by "|", then a carriage return.
class Registro {
public:
    // Keeps a reference to the text it extends, so the text must outlive the record, and writes
    // the identifier at once. With orig 0 and CST 40 under N06 the record reads "N06|0|40|".
    Registro(QString& destino, const QString& id) : m_destino(destino) { m_destino += id + u'|'; }
    Registro& operator<<(const QString& campo)
    {
        QString v = campo;
        v.replace(u'|', u' ');   // a "|" inside a value would split the record
        m_destino += v + u'|';
        return *this;
    }
    // Ends the record. No destructor does this, so a record built by hand without this call would
    // run into the next one.
    void fecha() { m_destino += kCR; }

private:
    QString& m_destino;
};

QString campo(const db::Dataset& q, const char* nome)
{
    return q.fieldByName(QString::fromLatin1(nome)).asString();
}

using Campos = std::vector<const char*>;

// Writes a whole record whose fields come from the current row of q, in the order of campos. The
// names are the column aliases of the statements in NFeTextoConsultas.cpp, so an alias renamed
// there must be renamed here. An empty list still writes the identifier, which is how the bare
// records M, N, Q, S, W and Y are made.
void registro(QString& texto, const QString& id, const db::Dataset& q, const Campos& campos)
{
    Registro r(texto, id);
    for (const char* c : campos)
        r << campo(q, c);
    r.fecha();
}

// Drops the characters Windows refuses in a file name instead of replacing them, so "a/b" becomes
// "ab". nomeArquivoNFeTexto passes the user's name and the shipping list through it.
QString semCaracteresDeArquivo(QString s)
{
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        s.remove(c);
    return s;
}

} // namespace

// Without a row for the company the struct's defaults are returned: tipoEmissor 0 is neither
// emitter, so gera then marks invoices for the check print but builds no text.
ParametrosNFeTexto leParametrosNFeTexto(const QVariant& empresa)
{
    ParametrosNFeTexto p;
    db::Query q(QStringLiteral("SELECT PASTA_DESTINO_NFE, IDENTIFICACAO_AMBIENTE_NFE, TRIM(IP_NFE) IP_NFE, TRIM(TO_CHAR(PORTA_NFE)) PORTA_NFE,"
                               " TIPO_EMISSOR, IMPRIME_DANFE_CONFERENCIA FROM korva_ven.parametros WHERE CODIGO_EMPRESA = :empresa"));
    q.paramByName(QStringLiteral("empresa")).setValue(empresa);
    q.open();
    if (q.isEmpty())
        return p;
    p.pasta = q.fieldByName(QStringLiteral("PASTA_DESTINO_NFE")).asString();
    p.ambiente = int(q.fieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE")).asInteger());
    p.ip = q.fieldByName(QStringLiteral("IP_NFE")).asString();
    p.porta = q.fieldByName(QStringLiteral("PORTA_NFE")).asString();
    p.tipoEmissor = int(q.fieldByName(QStringLiteral("TIPO_EMISSOR")).asInteger());
    p.imprimeConferencia = int(q.fieldByName(QStringLiteral("IMPRIME_DANFE_CONFERENCIA")).asInteger());
    return p;
}

// A blank setting stays empty, which gera uses to refuse the text emitter. A relative folder such
// as "nfe" is not resolved against the working directory, so the place doesn't depend on where the
// program was started. cleanPath then removes parts such as "..".
QString pastaNFeTexto(const ParametrosNFeTexto& p)
{
    QString pasta = p.pasta.trimmed();
    if (pasta.isEmpty())
        return pasta;
    if (QDir::isRelativePath(pasta))
        pasta = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(pasta);
    return QDir::cleanPath(pasta);
}

// Three invoices give "NOTA FISCAL|3|" and a carriage return. The count must match the texts that
// follow, so gravaArquivoNFeTexto passes the number of copies made, not the number requested.
QString cabecalhoArquivoNFeTexto(int notas)
{
    return QStringLiteral("NOTA FISCAL|") + QString::number(notas) + u'|' + kCR;
}

namespace {

// A requested invoice that exists, with what the list of those not generated shows of it.
struct NotaPedidaNFeTexto {
    qint64 sequencial;
    QString numero, serie, destinatario;
};

// One invoice's text; stored as its copy once the file is in place.
struct CopiaNFeTexto {
    qint64 sequencial;
    QString texto;
};

// What the pass over the headers made: the texts in order, the invoices done and the
// problems of those left out, the number range and the shipping list of the file's name.
struct MontagemNFeTexto {
    std::vector<CopiaNFeTexto> copias;
    // naoGeradasNFeTexto reports the requested keys that are missing from this set, so with the
    // text emitter a key goes in once its text has succeeded.
    QSet<qint64> processadas;
    QHash<qint64, QString> problemas;
    QString todas;
    // Start values that the first text replaces: numbers 105, 101 and 103 end as the range 101 to
    // 105. Without a text they mean nothing, and gera builds the file name only when there are
    // copies.
    qint64 menor = 999999999, maior = 0;
    // Overwritten by each sale, so the name carries the shipping list of the last one; for other
    // types it stays empty.
    QString sufixoRomaneio;
};

} // namespace

// State kept between calls of gera: type and code of the current request, and the statements.
// prepara has to run first, since the other methods rely on tipo, tpnf and the SQL it sets.
struct GeradorNFeTexto::Private {
    TipoNFeTexto tipo = TipoNFeTexto::F;
    QString tpnf;
    db::Query identificacao, Q_NF, Q_NFItem, Q_NF_Referenciadas, Q_infCpl, Q_TotalNFP, Q_NPR, Q_Titulo;

    // Four statements have SQL that differs by document type and are set on each request. The
    // other four are the same for all types and are set once, recognised by the still empty SQL of
    // Q_infCpl.
    void prepara(TipoNFeTexto t, const QString& codigo)
    {
        tipo = t;
        tpnf = codigo;
        identificacao.setSql(consultaIdentificacao(t));
        Q_NF.setSql(consultaCabecalho(t));
        Q_NFItem.setSql(consultaItens(t));
        Q_NF_Referenciadas.setSql(consultaReferenciadas(t));
        if (Q_infCpl.sql().isEmpty()) {
            Q_infCpl.setSql(consultaInfCpl());
            Q_TotalNFP.setSql(consultaTotalNFP());
            Q_NPR.setSql(consultaNPR());
            Q_Titulo.setSql(consultaTitulo());
        }
    }

    // The types for which consultaReferenciadas returns a statement. The two lists must agree, or
    // nota would open a statement without SQL.
    bool referencias() const { return tipo == TipoNFeTexto::A || tipo == TipoNFeTexto::DE || tipo == TipoNFeTexto::DS; }

    QString complemento(qint64 sequencial);
    QString referenciaEComplemento(qint64 sequencial, QString complemento, QString& texto);
    // The item group; false with `problema` set when a code has no group.
    bool itens(qint64 sequencial, QString& texto, QString& problema);
    QString nota(qint64 sequencial, qint64 numero, QString& problema);
    std::vector<NotaPedidaNFeTexto> pedidas(const std::vector<qint64>& sequenciais);
    MontagemNFeTexto monta(const ParametrosNFeTexto& p, double nfini, const std::function<void(int, int)>& progresso, int& marcadas);
};

// Collects the complementary text with values of the current Q_NF row, so monta must have placed
// Q_NF on the invoice. ES and EC get an empty text, as no branch of consultaInfCpl serves them.
// For FE the total of the producer invoices and the payment lines follow the observations.
QString GeradorNFeTexto::Private::complemento(qint64 sequencial)
{
    QString c;
    if (tipo != TipoNFeTexto::ES && tipo != TipoNFeTexto::EC) {
        comEtapa(QStringLiteral(" - Erro ao selecionar as informações adicionais da nota: "), [&] {
            // The statement may still be open from the previous invoice; it is closed before new
            // parameters are bound so that open runs it again for this one.
            Q_infCpl.close();
            Q_infCpl.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsInteger(sequencial);
            Q_infCpl.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(Q_NF.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
            Q_infCpl.paramByName(QStringLiteral("TPNF")).setAsString(tpnf);
            Q_infCpl.open();
            for (Q_infCpl.first(); !Q_infCpl.eof(); Q_infCpl.next())
                c += Q_infCpl.fieldByName(QStringLiteral("OBSERVACAO")).asString() + u' ';
        });
    }
    if (tipo == TipoNFeTexto::FE) {
        comEtapa(QStringLiteral(" - Erro ao selecionar as informações adicionais da nota: "), [&] {
            Q_TotalNFP.close();
            Q_TotalNFP.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsInteger(sequencial);
            // The header statement selects this column, the purchase order and the settlement for
            // FE alone, so this block must stay under the type test.
            Q_TotalNFP.paramByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(Q_NF.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).value());
            Q_TotalNFP.paramByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(Q_NF.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).value());
            Q_TotalNFP.open();
            Q_NPR.close();
            Q_NPR.paramByName(QStringLiteral("ID_ACERTO")).setValue(Q_NF.fieldByName(QStringLiteral("ID_ACERTO")).value());
            Q_NPR.open();
            if (!Q_TotalNFP.isEmpty())
                c += Q_TotalNFP.fieldByName(QStringLiteral("NFP_VALOR_TOTAL")).asString();
            if (!Q_NPR.isEmpty()) {
                // The heading is written once; the loop then adds one piece per payment, already
                // formatted by consultaNPR with its value, due date and closing semicolon.
                c += QStringLiteral(" Desdobramento da(s) NPR(s).:");
                for (Q_NPR.first(); !Q_NPR.eof(); Q_NPR.next())
                    c += Q_NPR.fieldByName(QStringLiteral("NPR")).asString();
            }
        });
    }
    return c.left(kMaximoComplemento);
}

// The referenced invoices' records (B13, B14) and the reference text joined to the
// complementary text.
QString GeradorNFeTexto::Private::referenciaEComplemento(qint64 sequencial, QString complemento, QString& texto)
{
    comEtapa(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s) referenciada(s): "), [&] {
        Q_NF_Referenciadas.close();
        Q_NF_Referenciadas.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsInteger(sequencial);
        Q_NF_Referenciadas.open();
    });
    db::Query& r = Q_NF_Referenciadas;
    // Without references no record is written, and the complementary text goes back trimmed.
    if (r.isEmpty())
        return complemento.trimmed().left(kMaximoComplemento);
    QString referencia;
    r.first();
    // The TIPO of the first row picks the opening phrase for the whole text. DE gets none: its
    // rows are of type D, and the phrase for D is tied to A.
    const QString tipoRef = campo(r, "TIPO");
    if (tipo == TipoNFeTexto::DS)
        referencia = QStringLiteral("Entrada devolução referente a:");
    else if (tipo == TipoNFeTexto::A && tipoRef == QStringLiteral("D"))
        referencia = QStringLiteral("Saída devolução referente a:");
    else if (tipoRef == QStringLiteral("C"))
        referencia = QStringLiteral("Nota Complementar referente a:");
    for (; !r.eof(); r.next()) {
        // A referenced invoice with an access key is named by the key alone; one without it is
        // described by state, year and month, CNPJ, model, series and number.
        if (!campo(r, "refNFe").trimmed().isEmpty())
            registro(texto, QStringLiteral("B13"), r, {"refNFe"});
        else
            registro(texto, QStringLiteral("B14"), r, {"cUF", "AAMM", "CNPJ", "mod", "serie", "nNF"});
        // DE is left out because its statement doesn't select observacao.
        if (tipo == TipoNFeTexto::DS || tipo == TipoNFeTexto::A)
            referencia += campo(r, "observacao");
    }
    return (complemento.trimmed() + u' ' + referencia.trimmed()).trimmed().left(kMaximoComplemento);
}

// Writes the product and tax records of the invoice's items. It stops at the first ICMS, PIS or
// COFINS code that has no group; texto then already holds the records written so far, so the
// caller must throw it away, as nota does.
bool GeradorNFeTexto::Private::itens(qint64 sequencial, QString& texto, QString& problema)
{
    comEtapa(QStringLiteral(" - Erro ao selecionar os dados do(s) item(ns) da nota: "), [&] {
        Q_NFItem.close();
        Q_NFItem.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsInteger(sequencial);
        Q_NFItem.open();
    });
    db::Query& i = Q_NFItem;
    for (i.first(); !i.eof(); i.next()) {
        const QString item = campo(i, "nItem");
        registro(texto, QStringLiteral("H"), i, {"nItem", "infAdProd"});
        registro(texto, QStringLiteral("I"), i, {"cProd", "cEAN", "xProd", "NCM", "EX_TIPI", "genero", "CFOP", "uCom", "qCom", "vUnCom",
                                                 "vProd", "cEANtrib", "uTrib", "qTrib", "vUnTrib", "vFrete", "vSeg", "vDesc"});
        registro(texto, QStringLiteral("M"), i, {});
        registro(texto, QStringLiteral("N"), i, {});

        const QString cst = campo(i, "CST");
        bool ok = false;
        const int cstNumero = cst.trimmed().toInt(&ok);
        // The code decides which fields follow orig, while the tag (TAG_N) was chosen by the
        // statement from the same code, so both lists must change together. CST 20 gives N04 with
        // six fields; 40, 41 and 50 share N06 with the code alone.
        Campos icms;
        if (cst == QStringLiteral("00"))
            icms = {"CST", "modBC", "vBC", "pICMS", "vICMS"};
        else if (cst == QStringLiteral("10"))
            icms = {"CST", "modBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"};
        else if (cst == QStringLiteral("20") || cst == QStringLiteral("51"))
            icms = {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS"};
        else if (cst == QStringLiteral("30"))
            icms = {"CST", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"};
        else if (ok && (cstNumero == 40 || cstNumero == 41 || cstNumero == 50))
            icms = {"CST"};
        else if (cst == QStringLiteral("60"))
            icms = {"CST", "vBCST", "vICMSST"};
        else if (cst == QStringLiteral("70") || cst == QStringLiteral("90"))
            icms = {"CST", "modBC", "pRedBC", "vBC", "pICMS", "vICMS", "modBCST", "pMVast", "pRedBCST", "vBCST", "pICMSST", "vICMSST"};
        else {
            problema = QStringLiteral("item %1: CST do ICMS \"%2\" sem grupo na NF-e").arg(item, cst);
            return false;
        }
        {
            Registro r(texto, QStringLiteral("N") + campo(i, "TAG_N"));
            r << campo(i, "orig");
            for (const char* c : icms)
                r << campo(i, c);
            r.fecha();
        }

        if (campo(i, "CRIA_TAG_O") == QStringLiteral("SIM")) {
            registro(texto, QStringLiteral("O"), i, {"clEnq", "CNPJProd", "cSelo", "qSelo", "cEnq"});
            const int ipi = campo(i, "CST_IPI").trimmed().toInt();
            const QString id = QStringLiteral("O") + campo(i, "TAG_O07_O08");
            // These four codes carry a value here and a second record with base and rate. The
            // statement gives the same four the tag O07 and the rest O08, so the two lists must
            // stay equal.
            if (ipi == 0 || ipi == 49 || ipi == 50 || ipi == 99) {
                registro(texto, id, i, {"CST_IPI", "vIPI"});
                registro(texto, QStringLiteral("O10"), i, {"vBCIPI", "pIPI"});
            } else {
                registro(texto, id, i, {"CST_IPI"});
            }
        }

        // PIS and COFINS follow one pattern under different letters and columns, so a table drives
        // both. base serves codes 1 and 2, quantidade code 3, simples codes 4 and 6 to 9, outras
        // code 99.
        struct Grupo {
            const char* tag;
            const char* codigo;
            const char* nomeImposto;
            QChar letra;
            Campos base, quantidade, simples, outras;
            const char* outrasRegistro;
            Campos outrasBase;
        };
        const Grupo grupos[] = {
            {"TAG_Q", "CST_PIS", "PIS", u'Q', {"CST_PIS", "vBC_PIS", "pPIS", "vPIS"}, {"CST_PIS", "qBCProd", "vAliqProd", "vPIS"},
             {"CST_PIS"}, {"CST_PIS", "vPIS"}, "Q07", {"vBC_PIS", "pPIS"}},
            {"TAG_S", "CST_CONFINS", "COFINS", u'S', {"CST_CONFINS", "vBC_COFINS", "pCOFINS", "vCOFINS"},
             {"CST_CONFINS", "qBCProd_COFINS", "vAliqProd_COFINS", "vCOFINS"}, {"CST_CONFINS"}, {"CST_CONFINS", "vCOFINS"}, "S07",
             {"vBC_COFINS", "pCOFINS"}},
        };
        for (const Grupo& g : grupos) {
            registro(texto, QString(g.letra), i, {});
            const QString codigo = campo(i, g.codigo);
            const int n = codigo.trimmed().toInt(&ok);
            Campos campos;
            if (ok && (n == 1 || n == 2))
                campos = g.base;
            else if (ok && n == 3)
                campos = g.quantidade;
            else if (ok && (n == 4 || n == 6 || n == 7 || n == 8 || n == 9))
                campos = g.simples;
            else if (ok && n == 99)
                campos = g.outras;
            else {
                // A code such as 49 ends here, and the invoice appears with this text in the list
                // of those not generated.
                problema = QStringLiteral("item %1: CST do %2 \"%3\" sem grupo na NF-e").arg(item, QString::fromLatin1(g.nomeImposto), codigo);
                return false;
            }
            // For PIS code 01 the statement's tag is 02, so this writes Q02 with code, base, rate
            // and value. Code 99 writes Q05 and then Q07 with base and rate.
            registro(texto, QString(g.letra) + campo(i, g.tag), i, campos);
            if (n == 99)
                registro(texto, QString::fromLatin1(g.outrasRegistro), i, g.outrasBase);
            if (g.letra == u'Q' && n != 7) {
                registro(texto, QStringLiteral("R"), i, {"vPIS"});
                registro(texto, QStringLiteral("R02"), i, {"vBC_PIS", "pPIS"});
            }
        }
    }
    return true;
}

// Builds one invoice's text in record order from the current Q_NF row. numero is passed in because
// homologation numbering may replace the row's nNF. On failure problema is set and the returned
// text is empty, so monta tests problema.
QString GeradorNFeTexto::Private::nota(qint64 sequencial, qint64 numero, QString& problema)
{
    const db::Dataset& n = Q_NF;
    QString complementoNota = complemento(sequencial);
    QString t;
    registro(t, QStringLiteral("A"), n, {"versao", "id"});
    {
        Registro b(t, QStringLiteral("B"));
        for (const char* c : {"cUF", "cNF", "natOp", "indPag", "mod", "serie"})
            b << campo(n, c);
        // The number stands between serie and dEmi, which is why the fields of B are split into
        // two loops.
        b << QString::number(numero);
        for (const char* c : {"dEmi", "dSaiEnt", "tpNF", "cMunFG", "tpImp", "tpEmis", "cDV", "tpAmb", "finNFe", "procEmi", "verProc"})
            b << campo(n, c);
        b.fecha();
    }
    // The reference records belong between B and C, so they are written now, while the text they
    // yield waits for the Z record.
    if (referencias())
        complementoNota = referenciaEComplemento(sequencial, complementoNota, t);
    registro(t, QStringLiteral("C"), n, {"xNome", "xFant", "IE", "IEST", "IM", "CNAE"});
    registro(t, QStringLiteral("C02"), n, {"CNPJ"});
    registro(t, QStringLiteral("C05"), n, {"xLgr", "nro", "xCpl", "xBairro", "cMun", "xMun", "UF", "CEP", "cPais", "xPais", "fone"});
    registro(t, QStringLiteral("E"), n, {"xNomedest", "IEdest", "ISUF"});
    registro(t, QStringLiteral("E") + campo(n, "TAG_E02_03"), n, {"CNPJdest"});
    registro(t, QStringLiteral("E05"), n, {"xLgrdest", "nrodest", "xCpldest", "xBairrodest", "cMundest", "xMundest", "UFdest", "CEPdest",
                                           "cPaisdest", "xPaisdest", "fonedest"});
    // The type is tested first because only the statement for F selects this column.
    if (tipo == TipoNFeTexto::F && !campo(n, "sequencial_local_entrega").trimmed().isEmpty())
        registro(t, QStringLiteral("G"), n, {"CNPJentr", "xLgrentr", "nroentr", "xCplentr", "xBairroentr", "cMunentr", "xMunentr", "UFentr"});
    if (!itens(sequencial, t, problema))
        return {};
    registro(t, QStringLiteral("W"), n, {});
    registro(t, QStringLiteral("W02"), n, {"vBC_ICMS", "vICMS", "vBCST_ICMS", "vST", "vProd", "vFrete", "vSeg", "vDesc", "vII", "vIPI",
                                           "vPIS", "vCOFINS", "vOutro", "vNF"});
    registro(t, QStringLiteral("X"), n, {"modFrete"});
    {
        Registro x(t, QStringLiteral("X03"));
        x << campo(n, "xNome_TRANS");
        const QString ie = campo(n, "IE_TRANS");
        x << (ie == QStringLiteral("ISENTO") ? QStringLiteral(" ") : ie);
        x << campo(n, "xEnder_TRANS") << campo(n, "UF_TRANS") << campo(n, "xMun_TRANS");
        x.fecha();
    }
    // "X04|" or "X05|" and the number come from the query as one text.
    t += campo(n, "CPF_CNPJ_TRANS") + u'|' + kCR;
    registro(t, QStringLiteral("X18"), n, {"placa", "UF_placa", "RNTC"});
    registro(t, QStringLiteral("X26"), n, {"qVol", "esp", "marca", "nVol", "pesoL", "pesoB"});
    if (tipo == TipoNFeTexto::F)
        registro(t, QStringLiteral("X33"), n, {"nLacre"});
    if (tipo == TipoNFeTexto::F || tipo == TipoNFeTexto::A) {
        comEtapa(QStringLiteral(" - Erro ao selecionar as informações do(s) título(s): "), [&] {
            Q_Titulo.close();
            Q_Titulo.paramByName(QStringLiteral("SEQUENCIAL_NOTA")).setAsInteger(sequencial);
            // The number is bound as monta gave it, so NFAT in Y02 equals the number in record B
            // even when homologation numbering replaced it.
            Q_Titulo.paramByName(QStringLiteral("NFAT")).setAsInteger(numero);
            Q_Titulo.open();
        });
        registro(t, QStringLiteral("Y"), n, {});
        // The title statement repeats the invoice totals on each row, so the first row is enough
        // for Y02. Without titles Y02 is still written with four empty fields, "Y02|||||", and no
        // Y07 follows.
        Q_Titulo.first();
        {
            Registro y(t, QStringLiteral("Y02"));
            for (const char* c : {"NFAT", "VOrig", "VDesc", "VLiq"})
                y << (Q_Titulo.isEmpty() ? QString() : campo(Q_Titulo, c));
            y.fecha();
        }
        for (; !Q_Titulo.eof(); Q_Titulo.next())
            registro(t, QStringLiteral("Y07"), Q_Titulo, {"NDup", "DVenc", "VDup"});
    }
    {
        Registro z(t, QStringLiteral("Z"));
        z << campo(n, "infAdFisco") << campo(n, "infCpl") + complementoNota;
        z.fecha();
    }
    // Applied once to the finished text, so the phrases added here pass through it as well as the
    // database values.
    return RemoveAcentos(t);
}

namespace {

// Checks the request in this order: type code, empty list, too many keys. gera calls it first, so
// a refused request leaves the statements and clause lists as they were.
TipoNFeTexto validaPedidoNFeTexto(const std::vector<qint64>& sequenciais, const QString& tpnf)
{
    const auto tipo = tipoNFeTexto(tpnf);
    if (!tipo)
        throw db::Error(QStringLiteral("Tipo de documento \"%1\" desconhecido para a NF-e: use F, A, DE, DS, FE, ES ou EC.").arg(tpnf));
    if (sequenciais.empty())
        throw db::Error(QStringLiteral("Nenhuma nota fiscal foi informada para gerar a NF-e."));
    if (sequenciais.size() > size_t(kMaximoNotas))
        throw db::Error(QStringLiteral("No máximo %1 notas fiscais podem ser geradas de uma vez; foram informadas %2.")
                            .arg(kMaximoNotas)
                            .arg(sequenciais.size()));
    return *tipo;
}

QString nomeArquivoNFeTexto(const MontagemNFeTexto& m)
{
    // The numbers go in first and the three texts in a single arg call, so a percent sign in the
    // user's name isn't taken for a place marker. Invoices 101 to 105 of shipping list 77 give a
    // name that starts with NFe_101-105_ and ends in (Romaneio_77).txt.
    return QStringLiteral("NFe_%1-%2_%3_%4%5.txt")
        .arg(m.menor)
        .arg(m.maior)
        .arg(semCaracteresDeArquivo(UsuarioAtual()), DataHoraServidor().toString(QStringLiteral("ddMMyyyyHHmmss")),
             semCaracteresDeArquivo(m.sufixoRomaneio));
}

// The file: its header and the texts in Windows-1252, written whole or not at all.
void gravaArquivoNFeTexto(const ResultadoNFeTexto& r, const MontagemNFeTexto& m)
{
    try {
        if (!QDir().mkpath(r.pasta))
            throw std::runtime_error("a pasta não pôde ser criada");
        // The bytes go to the partial path, and commit comes last, after the file is closed; an
        // exception on the way skips it.
        platform::files::PartialFile parcial(r.caminho);
        QFile f(parcial.path());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw std::runtime_error(f.errorString().toStdString());
        const QByteArray bytes = platform::text::toCp1252(cabecalhoArquivoNFeTexto(int(m.copias.size())) + m.todas);
        // A short write or a failed flush counts as an error too, so a full disk is noticed before
        // commit.
        if (f.write(bytes) != bytes.size() || !f.flush())
            throw std::runtime_error(f.errorString().toStdString());
        f.close();
        parcial.commit();
    } catch (const std::exception& e) {
        throw db::Error(QStringLiteral(" - Erro ao salvar o arquivo: ") + r.nomeArquivo + kCR + QStringLiteral("Verifique se o caminho ")
                        + r.pasta + QStringLiteral(" está acessível.") + kCR + QString::fromUtf8(e.what()));
    }
}

// The stored copies, once the file is in place, in one transaction of their own (joining the
// caller's when one is open).
void gravaCopiasNFeTexto(TipoNFeTexto tipo, const std::vector<CopiaNFeTexto>& copias)
{
    comEtapa(QStringLiteral(" - Erro ao registro de log: "), [&] {
        // Outgoing invoices and entries keep their copies in separate tables with different key
        // columns; the two statements below are otherwise the same.
        const bool saida = ehSaida(tipo);
        const QString tabela = saida ? QStringLiteral("korva_mat.arquivo_texto_nfe") : QStringLiteral("korva_mat.arquivo_texto_nfe_entrada");
        const QString chave = saida ? QStringLiteral("SEQUENCIAL_NOTA_SAIDA") : QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");
        db::TransactionIfNone tx(*db::Database::byAlias(QStringLiteral("Data_Base")));
        db::Query atualiza(QStringLiteral("UPDATE %1 SET NFE = :NFE, DATA_CRIACAO = SYSDATE, USUARIO_CRIACAO = USER WHERE %2 = :SEQ").arg(tabela, chave));
        db::Query insere(QStringLiteral("INSERT INTO %1 (%2, NFE, DATA_CRIACAO, USUARIO_CRIACAO) VALUES (:SEQ, :NFE, SYSDATE, USER)").arg(tabela, chave));
        for (const CopiaNFeTexto& c : copias) {
            // The stored copy is a complete one-invoice file: the header that
            // cabecalhoArquivoNFeTexto(1) would give, then the text.
            const QString nfe = QStringLiteral("NOTA FISCAL|1|") + kCR + c.texto;
            atualiza.paramByName(QStringLiteral("NFE")).setAsClob(nfe);
            atualiza.paramByName(QStringLiteral("SEQ")).setAsInteger(c.sequencial);
            atualiza.execSQL();
            // No row updated means the invoice has no copy yet, so one is inserted. Generating the
            // invoice again replaces its copy instead of adding a second.
            if (atualiza.rowsAffected() == 0) {
                insere.paramByName(QStringLiteral("SEQ")).setAsInteger(c.sequencial);
                insere.paramByName(QStringLiteral("NFE")).setAsClob(nfe);
                insere.execSQL();
            }
        }
        tx.commit();
    });
}

// The requested invoices the text emitter left out: never found, or with the problem that
// stopped them.
std::vector<NotaNaoGerada> naoGeradasNFeTexto(const std::vector<NotaPedidaNFeTexto>& pedidas, const MontagemNFeTexto& m)
{
    std::vector<NotaNaoGerada> lista;
    for (const NotaPedidaNFeTexto& e : pedidas) {
        if (m.processadas.contains(e.sequencial))
            continue;
        QString destinatario = QStringLiteral("Destinatário: ") + e.destinatario;
        // An invoice without an entry here was not returned by the header statement, for instance
        // because its recipient has no city, and is listed without a reason.
        if (m.problemas.contains(e.sequencial))
            destinatario += QStringLiteral(" (") + m.problemas.value(e.sequencial) + u')';
        lista.push_back({QString::number(e.sequencial), QStringLiteral("Nota: ") + e.numero, QStringLiteral("Série: ") + e.serie, destinatario});
    }
    return lista;
}

} // namespace

// The requested invoices that exist, in the order asked; every one goes under key 1.
std::vector<NotaPedidaNFeTexto> GeradorNFeTexto::Private::pedidas(const std::vector<qint64>& sequenciais)
{
    // Key 1 is emptied first because the header statement takes the numbers it finds there;
    // leftovers of an earlier request would be generated too.
    LimpaClausulaIn(1);
    std::vector<NotaPedidaNFeTexto> encontradas;
    for (const qint64 s : sequenciais) {
        // Inserted before it is known whether the invoice exists: a key that doesn't matches no
        // header row and is also missing from the returned list.
        InsereClausulaIn(1, s);
        identificacao.close();
        identificacao.paramByName(QStringLiteral("SEQUENCIAL")).setAsInteger(s);
        identificacao.open();
        if (!identificacao.isEmpty())
            encontradas.push_back({s, campo(identificacao, "NUMERO"), campo(identificacao, "SERIE"), campo(identificacao, "DESTINATARIO")});
    }
    return encontradas;
}

// Every header found: its NF-e under key 2 for the check print, and with the text emitter its
// text (type "F" in homologation numbered from nfini when given).
MontagemNFeTexto GeradorNFeTexto::Private::monta(const ParametrosNFeTexto& p, double nfini, const std::function<void(int, int)>& progresso,
                                                  int& marcadas)
{
    MontagemNFeTexto m;
    const bool texto = p.tipoEmissor == 2;
    // Emptied before the pass so that the check print sees the marks of this request alone.
    LimpaClausulaIn(2);
    int feitas = 0;
    for (Q_NF.first(); !Q_NF.eof(); Q_NF.next()) {
        const db::Field& id = Q_NF.fieldByName(QStringLiteral("ID_NOTA_FISCAL"));
        if (!id.isNull()) {   // an invoice without NF-e has nothing the check print could show
            InsereClausulaIn(2, id.asInteger());
            ++marcadas;
        }
        // The web emitter works from the marks, so neither progress nor text follows.
        if (p.tipoEmissor == 1)
            continue;
        if (progresso)
            progresso(++feitas, Q_NF.recordCount());
        const qint64 sequencial = Q_NF.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).asInteger();
        // A setting that is neither 1 nor 2 ends here: the invoice counts as done without a text.
        if (!texto) {
            m.processadas.insert(sequencial);
            continue;
        }
        qint64 numero = Q_NF.fieldByName(QStringLiteral("nNF")).asInteger();
        // With nfini 500 three invoices are numbered 500, 501 and 502 in header order, which for F
        // is by NOTA_SAIDA. A value of -1 keeps the stored numbers.
        if (tipo == TipoNFeTexto::F && nfini > -1 && p.ambiente == 2)
            numero = qint64(nfini++);
        QString problema;
        const QString t = nota(sequencial, numero, problema);
        if (!problema.isEmpty()) {
            m.problemas.insert(sequencial, problema);
            continue;
        }
        m.processadas.insert(sequencial);
        m.menor = std::min(m.menor, numero);
        m.maior = std::max(m.maior, numero);
        if (tipo == TipoNFeTexto::F)
            m.sufixoRomaneio = QStringLiteral("(Romaneio_") + Q_NF.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString() + u')';
        m.copias.push_back({sequencial, t});
        m.todas += t;
    }
    return m;
}

GeradorNFeTexto::GeradorNFeTexto() : d(std::make_unique<Private>()) {}
GeradorNFeTexto::~GeradorNFeTexto() = default;

// The order of the steps counts: the folder is checked before the clause lists are rewritten, the
// keys are stored before the headers are read, and the file is written before the copies.
ResultadoNFeTexto GeradorNFeTexto::gera(const std::vector<qint64>& sequenciais, const QString& tpnf, double nfini)
{
    const TipoNFeTexto tipo = validaPedidoNFeTexto(sequenciais, tpnf);
    d->prepara(tipo, tpnf);
    const ParametrosNFeTexto p = leParametrosNFeTexto(EmpresaAtual());
    ResultadoNFeTexto resultado;
    resultado.pasta = pastaNFeTexto(p);
    const bool texto = p.tipoEmissor == 2;
    // The web emitter writes no file, so it needs no folder.
    if (texto && resultado.pasta.isEmpty())
        throw db::Error(QStringLiteral("A pasta de destino dos arquivos NF-e (PASTA_DESTINO_NFE) não está configurada para a empresa."));

    const std::vector<NotaPedidaNFeTexto> pedidas = d->pedidas(sequenciais);
    if (etapa)
        etapa(EtapaNFeTexto::Buscando);
    comEtapa(QStringLiteral(" - Erro ao selecionar os dados da(s) nota(s): "), [&] {
        d->Q_NF.close();
        d->Q_NF.open();
    });
    MontagemNFeTexto m;
    if (!d->Q_NF.isEmpty()) {
        if (etapa)
            etapa(EtapaNFeTexto::Montando);
        m = d->monta(p, nfini, progresso, resultado.marcadas);
    }

    if (etapa && !d->Q_NF.isEmpty())   // nothing found: straight to the list of what was not generated
        etapa(EtapaNFeTexto::Gravando);
    // There may be headers but no copies, when each invoice met a problem; then no file is made
    // and its name and path stay empty.
    if (texto && !m.copias.empty()) {
        resultado.notasGeradas = int(m.copias.size());
        resultado.nomeArquivo = nomeArquivoNFeTexto(m);
        resultado.caminho = QDir(resultado.pasta).filePath(resultado.nomeArquivo);
        gravaArquivoNFeTexto(resultado, m);
        gravaCopiasNFeTexto(tipo, m.copias);
    }
    if (texto)
        resultado.naoGeradas = naoGeradasNFeTexto(pedidas, m);
    if (etapa)
        etapa(EtapaNFeTexto::Concluida);
    return resultado;
}

} // namespace edoc
