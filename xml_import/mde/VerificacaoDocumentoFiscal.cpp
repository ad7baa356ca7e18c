#include "xml_import/mde/VerificacaoDocumentoFiscal.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/text/AccessKey.h"

#include <pugixml.hpp>

#include <QDate>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The element's name without its prefix ("nfe:det" is "det"), as the document holds it.
const char* nomeLocalBruto(const pugi::xml_node& n)
{
    const char* nome = n.name();
    const char* dois = std::strchr(nome, ':');
    return dois ? dois + 1 : nome;
}

QString nomeLocal(const pugi::xml_node& n) { return QString::fromUtf8(nomeLocalBruto(n)); }

// Whether the element's local name is `nome` (ASCII): its bytes are those of the name.
bool temNomeLocal(const pugi::xml_node& n, const char* nome) { return std::strcmp(nomeLocalBruto(n), nome) == 0; }

pugi::xml_node filhoVerificado(const pugi::xml_node& n, const char* nome)
{
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && temNomeLocal(c, nome))
            return c;
    return {};
}

// The element at a path of local names below n (empty node when any step is missing).
pugi::xml_node caminhoVerificado(pugi::xml_node n, std::initializer_list<const char*> passos)
{
    for (const char* p : passos) {
        n = filhoVerificado(n, p);
        if (!n)
            return {};
    }
    return n;
}

QString textoDe(const pugi::xml_node& n) { return QString::fromUtf8(n.text().get()).trimmed(); }

// The path of an element as a refusal names it: local names from the document's root,
// with the item number of a det.
QString caminhoDoElemento(pugi::xml_node n)
{
    QStringList partes;
    for (; n && n.type() == pugi::node_element; n = n.parent()) {
        QString p = nomeLocal(n);
        if (p == QLatin1String("det") && n.attribute("nItem"))
            p += QStringLiteral(" nItem=\"%1\"").arg(QString::fromUtf8(n.attribute("nItem").value()));
        partes.prepend(p);
    }
    return partes.join(QStringLiteral(" / "));
}

// Longest text the layouts allow an element, in characters, as the schemas of the NF-e
// (2.00 to 4.00) and of the CT-e (1.04 to 4.00) state it; where one name has several limits
// the parent decides (a CT-e's compl/xObs holds 2,000, its ObsCont/xTexto 160, its
// ObsFisco/xTexto and every NF-e xTexto 60). Any other element takes the general bound.
int tamanhoMaximo(const char* nome, const char* pai, bool nfe)
{
    struct Limite {
        const char* nome;
        int nfe, cte;   // 0: the general bound
    };
    static const Limite limites[] = {
        {"xProd", 120, 0}, {"cProd", 60, 0}, {"xNome", 60, 60}, {"xFant", 60, 60}, {"xLgr", 60, 255}, {"xBairro", 60, 60},
        {"xMun", 60, 60}, {"uCom", 6, 0}, {"uTrib", 6, 0}, {"CFOP", 4, 4}, {"NCM", 8, 0}, {"nNF", 9, 0}, {"nCT", 0, 9},
        {"serie", 3, 3}, {"cEAN", 14, 0}, {"cEANTrib", 14, 0}, {"CNPJ", 14, 14}, {"CPF", 11, 11}, {"IE", 14, 14},
        {"xPed", 15, 0}, {"nDup", 60, 60}, {"natOp", 60, 60}, {"chNFe", 44, 0}, {"chCTe", 0, 44}, {"chave", 44, 44},
        {"xMotivo", 255, 255}, {"infCpl", 5000, 0}, {"infAdFisco", 2000, 0}, {"infAdProd", 500, 0}, {"xObs", 0, 2000}};
    if (std::strcmp(nome, "xTexto") == 0)
        return !nfe && std::strcmp(pai, "ObsCont") == 0 ? 160 : 60;
    for (const auto& l : limites)
        if (nome[0] == l.nome[0] && std::strcmp(nome, l.nome) == 0) {
            const int m = nfe ? l.nfe : l.cte;
            return m > 0 ? m : 10000;
        }
    return 10000;   // certificates and signatures of a real document stay well below
}

// Characters of a UTF-8 text: the bytes that do not continue a character.
qsizetype caracteres(const char* bruto)
{
    qsizetype n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bruto); *p; ++p)
        if ((*p & 0xC0) != 0x80)
            ++n;
    return n;
}

// Amounts and quantities whose text the import converts: none of them is ever negative.
// "vProd", "qCom", "pICMS": v, q or p and an upper-case letter.
bool ehValor(const char* nome)
{
    if ((nome[0] != 'v' && nome[0] != 'q' && nome[0] != 'p') || nome[1] == 0)
        return false;
    const unsigned char segundo = static_cast<unsigned char>(nome[1]);
    if (segundo < 0x80)
        return segundo >= 'A' && segundo <= 'Z';
    return QString::fromUtf8(nome).at(1).isUpper();
}

// Whether the text, without the blanks before it, starts with a minus sign. Every element
// of the walk asks it: the text becomes a QString only when it starts with a character
// outside ASCII.
bool comecaNegativo(const char* bruto)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bruto);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p < 0x80)
        return *p == '-';
    return QString::fromUtf8(bruto).trimmed().startsWith(u'-');
}

double numero(const pugi::xml_node& n) { return textoDe(n).toDouble(); }

// Depth, sizes and signs, walking every element once without recursion.
QString recusaEstruturaDocumento(const pugi::xml_node& raiz, const QString& tipo, bool nfe)
{
    std::vector<std::pair<pugi::xml_node, int>> pilha{{raiz, 1}};
    while (!pilha.empty()) {
        const auto [n, nivel] = pilha.back();
        pilha.pop_back();
        if (nivel > ProfundidadeMaximaDocumento)
            return QStringLiteral("O documento tem elementos aninhados em mais de %1 níveis: não é uma %2 autorizada.")
                .arg(ProfundidadeMaximaDocumento)
                .arg(tipo);
        const char* nome = nomeLocalBruto(n);
        bool temFilhoElemento = false;
        for (pugi::xml_node c = n.last_child(); c; c = c.previous_sibling())
            if (c.type() == pugi::node_element) {
                pilha.emplace_back(c, nivel + 1);
                temFilhoElemento = true;
            }
        if (temFilhoElemento)
            continue;
        const char* bruto = n.text().get();
        const int maximo = tamanhoMaximo(nome, nomeLocalBruto(n.parent()), nfe);
        // Counted only past the bytes that could be within the limit.
        const qsizetype bytes = qsizetype(std::strlen(bruto));
        const qsizetype tamanho = bytes > maximo ? caracteres(bruto) : bytes;
        if (tamanho > maximo)
            return QStringLiteral("O elemento %1 tem %2 caracteres, e o leiaute permite %3: o documento não foi autorizado pela "
                                  "SEFAZ assim.")
                .arg(caminhoDoElemento(n))
                .arg(qlonglong(tamanho))
                .arg(maximo);
        if (ehValor(nome) && comecaNegativo(bruto))
            return QStringLiteral("O valor \"%1\" de %2 é negativo: o documento não pode ser importado.")
                .arg(textoDe(n), caminhoDoElemento(n));
    }
    return {};
}

// The key's fields held against the document's own (the issuer is the document's emit,
// whatever its registration says).
QString recusaCamposDaChave(const pugi::xml_node& inf, bool nfe, const QString& chave)
{
    const auto mesmoNumero = [](const QString& daChave, const QString& doDocumento) {
        bool a = false, b = false;
        const qlonglong x = daChave.toLongLong(&a), y = doDocumento.toLongLong(&b);
        return a && b && x == y;
    };
    const pugi::xml_node ide = filhoVerificado(inf, "ide");
    const pugi::xml_node grupoEmitente = filhoVerificado(inf, "emit");
    QString emitente = textoDe(filhoVerificado(grupoEmitente, "CNPJ"));
    if (emitente.isEmpty())
        emitente = textoDe(filhoVerificado(grupoEmitente, "CPF"));
    // An NF-e 2.00 gives its issue date as dEmi, later layouts as dhEmi.
    QString emissao = textoDe(filhoVerificado(ide, "dhEmi")).left(10);
    if (emissao.isEmpty())
        emissao = textoDe(filhoVerificado(ide, "dEmi")).left(10);
    const QDate dataEmissao = QDate::fromString(emissao, Qt::ISODate);
    const struct {
        bool confere;
        const char* campo;
    } campos[] = {
        {mesmoNumero(chave.mid(0, 2), textoDe(filhoVerificado(ide, "cUF"))), "o estado (cUF)"},
        {dataEmissao.isValid() && chave.mid(2, 4) == dataEmissao.toString(QStringLiteral("yyMM")), "o ano e mês de emissão (dhEmi)"},
        {!emitente.isEmpty() && chave.mid(6, 14) == emitente.toUpper().rightJustified(14, u'0'), "o CNPJ do emitente"},
        {mesmoNumero(chave.mid(20, 2), textoDe(filhoVerificado(ide, "mod"))), "o modelo (mod)"},
        {mesmoNumero(chave.mid(22, 3), textoDe(filhoVerificado(ide, "serie"))), "a série (serie)"},
        {mesmoNumero(chave.mid(25, 9), textoDe(filhoVerificado(ide, nfe ? "nNF" : "nCT"))), nfe ? "o número (nNF)" : "o número (nCT)"},
    };
    for (const auto& c : campos)
        if (!c.confere)
            return QStringLiteral("A chave de acesso não confere com %1 do documento. Chave de Acesso: %2")
                .arg(QString::fromUtf8(c.campo), chave);
    return {};
}

// The tax office's authorisation protocol of the key.
QString recusaProtocoloDocumento(const pugi::xml_node& raiz, bool nfe, const QString& tipo, const QString& chave)
{
    const pugi::xml_node prot = caminhoVerificado(raiz, {nfe ? "protNFe" : "protCTe", "infProt"});
    if (!prot)
        return QStringLiteral("A %1 não tem o protocolo de autorização da SEFAZ (%2): não pode ser importada. Chave de Acesso: %3")
            .arg(tipo, nfe ? QStringLiteral("protNFe") : QStringLiteral("protCTe"), chave);
    const QString chaveProtocolo = textoDe(filhoVerificado(prot, nfe ? "chNFe" : "chCTe"));
    if (chaveProtocolo != chave)
        return QStringLiteral("O protocolo de autorização é da chave %1, e não da chave do documento %2.")
            .arg(chaveProtocolo.left(44), chave);
    const QString situacao = textoDe(filhoVerificado(prot, "cStat"));
    const QString motivo = textoDe(filhoVerificado(prot, "xMotivo"));
    if (situacao != QStringLiteral("100") && situacao != QStringLiteral("150")) {
        QString o = QStringLiteral("não autorizada");
        if (situacao == QStringLiteral("110") || situacao == QStringLiteral("301") || situacao == QStringLiteral("302"))
            o = QStringLiteral("com uso denegado");
        else if (situacao == QStringLiteral("101") || situacao == QStringLiteral("151") || situacao == QStringLiteral("135"))
            o = QStringLiteral("cancelada");
        return QStringLiteral("A %1 está %2 pela SEFAZ (%3 - %4): não pode ser importada. Chave de Acesso: %5")
            .arg(tipo, o, situacao, motivo.left(120), chave);
    }
    return {};
}

// What the company's list of addressed documents knows of the key since.
QString recusaSituacaoNaLista(const QString& tipo, const QString& chave, double empresa)
{
    const QString situacaoLista = platform::db::mainConnection()
                                      .scalar(QStringLiteral("SELECT MAX(UPPER(situacao_nfe)) FROM korva_fis.mde_consultaretorno"
                                                             " WHERE chave = :1 AND codigo_empresa = :2"
                                                             " AND UPPER(situacao_nfe) IN ('CANCELADA', 'DENEGADA')"),
                                              {chave, empresa})
                                      .toString();
    if (!situacaoLista.isEmpty())
        return QStringLiteral("A %1 consta como %2 na SEFAZ: não pode ser importada. Chave de Acesso: %3")
            .arg(tipo, situacaoLista.toLower(), chave);
    return {};
}

// Items and totals of an NF-e.
QString recusaTotaisNFe(const pugi::xml_node& inf, const QString& chave)
{
    double itens = 0;
    int quantos = 0;
    for (pugi::xml_node d = inf.first_child(); d; d = d.next_sibling())
        if (d.type() == pugi::node_element && temNomeLocal(d, "det")) {
            ++quantos;
            const pugi::xml_node prod = filhoVerificado(d, "prod");
            const QString indTot = textoDe(filhoVerificado(prod, "indTot"));
            if (indTot.isEmpty() || indTot == QStringLiteral("1"))
                itens += numero(filhoVerificado(prod, "vProd"));
        }
    if (quantos == 0)
        return QStringLiteral("A NF-e não tem itens (det): não pode ser importada. Chave de Acesso: %1").arg(chave);
    const pugi::xml_node tot = caminhoVerificado(inf, {"total", "ICMSTot"});
    const double vProd = numero(filhoVerificado(tot, "vProd"));
    if (std::abs(vProd - itens) > 0.01 + 1e-9 * std::abs(itens))
        return QStringLiteral("O total dos produtos declarado (vProd %1) não confere com a soma dos itens (%2). Chave de Acesso: %3")
            .arg(QString::number(vProd, 'f', 2), QString::number(itens, 'f', 2), chave);
    // The layout's total: vProd - vDesc - vICMSDeson + vST + vFCPST + vFrete + vSeg + vOutro +
    // vII + vIPI + vIPIDevol + the services of a conjugated invoice (ISSQNtot/vServ); the
    // elements a layout lacks count 0. The exemption is deducted only where the issuer says
    // so (indDeduzDeson, and not before it), and an importer's entry may leave the import tax
    // out of vNF (the tax office authorises both): each total is the layout's.
    double esperado = vProd;
    for (const char* soma : {"vST", "vFCPST", "vFrete", "vSeg", "vOutro", "vIPI", "vIPIDevol"})
        esperado += numero(filhoVerificado(tot, soma));
    esperado -= numero(filhoVerificado(tot, "vDesc"));
    esperado += numero(caminhoVerificado(inf, {"total", "ISSQNtot", "vServ"}));
    const double desonerado = numero(filhoVerificado(tot, "vICMSDeson"));
    const double importacao = numero(filhoVerificado(tot, "vII"));
    const double vNF = numero(filhoVerificado(tot, "vNF"));
    // A total more than 1 % (and 1.00) away from its parts is none the tax office accepted.
    const double tolerancia = std::max(1.0, std::abs(esperado) * 0.01);
    bool confere = false;
    for (const double total : {esperado + importacao - desonerado, esperado + importacao, esperado - desonerado, esperado})
        confere = confere || std::abs(vNF - total) <= tolerancia;
    if (!confere)
        return QStringLiteral("O valor total declarado (vNF %1) está longe da soma dos itens e acréscimos (%2). Chave de Acesso: %3")
            .arg(QString::number(vNF, 'f', 2), QString::number(esperado + importacao - desonerado, 'f', 2), chave);
    return {};
}

} // namespace

QString RecusaDocumentoFiscal(const QString& texto, const QString& especie, double empresa)
{
    pugi::xml_document doc;
    const QByteArray utf8 = texto.toUtf8();
    const pugi::xml_parse_result lido = doc.load_buffer(utf8.constData(), size_t(utf8.size()));
    if (!lido)
        return QStringLiteral("O documento não é um XML válido (%1, posição %2).")
            .arg(QString::fromUtf8(lido.description()))
            .arg(qlonglong(lido.offset));
    return RecusaDocumentoFiscal(doc, especie, empresa);
}

QString RecusaDocumentoFiscal(const pugi::xml_document& doc, const QString& especie, double empresa)
{
    const bool nfe = especie.toUpper() == QStringLiteral("NFE");
    const QString tipo = nfe ? QStringLiteral("NF-e") : QStringLiteral("CT-e");
    const pugi::xml_node raiz = doc.document_element();
    if (QString r = recusaEstruturaDocumento(raiz, tipo, nfe); !r.isEmpty())
        return r;

    // The document, its protocol and its key.
    const pugi::xml_node documento = caminhoVerificado(raiz, {nfe ? "NFe" : "CTe"});
    const pugi::xml_node inf = filhoVerificado(documento, nfe ? "infNFe" : "infCte");
    if (!inf)
        return QStringLiteral("O documento não tem o grupo %1: não é uma %2.").arg(nfe ? QStringLiteral("infNFe") : QStringLiteral("infCte"), tipo);
    const QString id = QString::fromUtf8(inf.attribute("Id").value());
    const QString chave = platform::text::accessKeyOfId(id, nfe ? u"NFe" : u"CTe");
    if (chave.isEmpty())
        return QStringLiteral("O atributo Id \"%1\" não traz a chave de acesso da %2.").arg(id.left(60), tipo);
    // The key's form and check digit, then its fields, the protocol and the list.
    const platform::text::AccessKeyCheck verificacao = platform::text::checkAccessKeyDigit(chave);
    if (!verificacao)
        return platform::text::describeAccessKeyFault(chave, verificacao) + QStringLiteral(" - Chave de Acesso: ") + chave;
    if (QString r = recusaCamposDaChave(inf, nfe, chave); !r.isEmpty())
        return r;
    if (QString r = recusaProtocoloDocumento(raiz, nfe, tipo, chave); !r.isEmpty())
        return r;
    if (QString r = recusaSituacaoNaLista(tipo, chave, empresa); !r.isEmpty())
        return r;
    return nfe ? recusaTotaisNFe(inf, chave) : QString();
}
