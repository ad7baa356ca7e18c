#include "invoice_items/U_Custo_Item_Entrada.h"

#include "invoice_items/U_Valida_Item_Entrada.h"
#include "invoice_items/RespostasDaRenovacao.h"
#include "shell/U_KORVA.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Dialogs.h"

#include <algorithm>
#include <QHash>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;
using platform::db::Dataset;
using platform::db::Query;

namespace {

// While set, every field the cost build-up reads, with the value it read.
std::vector<std::pair<platform::db::Field*, QVariant>>* leituras = nullptr;

double num(Dataset& d, const QString& campo)
{
    platform::db::Field& f = d.fieldByName(campo);
    if (leituras) leituras->push_back({&f, f.value()});
    return f.asFloat();
}

// One invoice of the complement chain, with the party its links are matched on.
struct No {
    qint64 sequencial = 0;
    QVariant empresa;
    QVariant cliFor;
    int devolucao = 0;
};

// The select of a neighbour in the chain: `proxima` is the invoice returned, `atual` the
// given one; ne2 complements ne. Its lines are built once per direction: each item's unit cost
// walks the chain both ways.
QStringList linhasVizinho(bool complementar)
{
    const QString atual = complementar ? u"ne"_s : u"ne2"_s;
    const QString proxima = complementar ? u"ne2"_s : u"ne"_s;
    QStringList l;
    l << u"SELECT %1.sequencial_nota_entrada, %1.codigo_empresa,"_s.arg(proxima);
    l << u"       DECODE(NVL(c.devolucao, 0), 0, %1.codigo_fornecedor, %1.codigo_cliente) cod_cli_for,"_s.arg(proxima);
    l << u"       NVL(c.devolucao, 0) devolucao"_s;
    l << u"  FROM korva_mat.nota_entrada ne"_s;
    l << u"  JOIN korva_mat.nota_entrada ne2 ON ne2.nota_complemento = ne.nota_entrada"
         " AND ne2.serie_complemento = ne.serie"_s;
    l << u"  LEFT JOIN korva_mat.categoria_nota_entrada c"
         " ON c.sequencial_categoria_entrada = %1.sequencial_categoria_entrada"_s.arg(proxima);
    l << u" WHERE %1.sequencial_nota_entrada = :sequencial_nota_entrada"_s.arg(atual);
    l << u"   AND %1.codigo_empresa = :empresa"_s.arg(complementar ? u"ne"_s : u"ne2"_s);
    l << u"   AND DECODE(:devolucao, 0, %1.codigo_fornecedor, %1.codigo_cliente) = :cli_for"_s.arg(proxima);
    l << u" ORDER BY %1.sequencial_nota_entrada"_s.arg(proxima);
    return l;
}

// The unit cost of an item whose invoice has no complement chain, as the last walk found it:
// the invoice's link and the fields the build-up read, with their values, and what it gave.
// Under the same links and the same values the build-up gives the same: the item editor's
// unit cost is asked again by the checks of the post that follows it (ChecagemItemEntrada).
struct CustoLembrado {
    const Dataset* item = nullptr;
    platform::db::Bookmark linha;      // the item row
    qint64 sequencial = 0;
    QVariant empresa, cliFor;
    int devolucao = 0;
    std::vector<QVariant> daNota;       // the invoice's values the row received
    std::vector<std::pair<platform::db::Field*, QVariant>> lidos;
    CustoItem custo;
};

// The neighbours read while a MemoriaCadeiaComplementos lives, by the invoice asked from and
// the direction, and the last unit cost of an invoice without a chain.
struct VizinhosLidos {
    QHash<QString, std::optional<No>> lidos;
    std::optional<CustoLembrado> ultimo;
};

bool mesmoValor(const QVariant& a, const QVariant& b)
{
    const bool nuloA = platform::db::isNull(a), nuloB = platform::db::isNull(b);
    if (nuloA || nuloB) return nuloA == nuloB;
    return a.typeId() == b.typeId() && a == b;
}

// The fields the remembered build-up read still hold what it read.
bool mesmosValores(const std::vector<QVariant>& a, const std::vector<QVariant>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!mesmoValor(a[i], b[i])) return false;
    return true;
}

// The fields the remembered build-up read still hold what it read; the ones the invoice's
// values go into will receive what they received.
bool leriaOMesmo(const CustoLembrado& c, const std::vector<QVariant>& daNota)
{
    if (!mesmosValores(c.daNota, daNota)) return false;
    for (const auto& [campo, valor] : c.lidos)
        if (campo->index() < 0 || !mesmoValor(campo->value(), valor)) return false;
    return true;
}
VizinhosLidos* vizinhosLidos = nullptr;

std::optional<No> leVizinho(const No& no, bool complementar);

std::optional<No> vizinho(const No& no, bool complementar)
{
    if (!vizinhosLidos)
        return leVizinho(no, complementar);
    const QString chave = QStringList{QString::number(no.sequencial), no.empresa.toString(), no.cliFor.toString(),
                                      QString::number(no.devolucao), complementar ? u"C"_s : u"O"_s}
                              .join(QChar(u'\x1f'));
    auto it = vizinhosLidos->lidos.constFind(chave);
    if (it == vizinhosLidos->lidos.constEnd())
        it = vizinhosLidos->lidos.insert(chave, leVizinho(no, complementar));
    return it.value();
}

std::optional<No> leVizinho(const No& no, bool complementar)
{
    static const QStringList complementos = linhasVizinho(true), origens = linhasVizinho(false);
    Query q;
    q.sql().setLines(complementar ? complementos : origens);
    q.paramByName(u"empresa"_s).setValue(no.empresa);
    q.paramByName(u"sequencial_nota_entrada"_s).setAsInteger(no.sequencial);
    q.paramByName(u"devolucao"_s).setAsInteger(no.devolucao);
    q.paramByName(u"cli_for"_s).setValue(no.cliFor);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    No n;
    n.sequencial = q.fieldByName(u"sequencial_nota_entrada"_s).asInteger();
    n.empresa = q.fieldByName(u"codigo_empresa"_s).value();
    n.cliFor = q.fieldByName(u"cod_cli_for"_s).value();
    n.devolucao = static_cast<int>(q.fieldByName(u"devolucao"_s).asInteger());
    return n;
}

using Composicao = std::function<CustoItem(Dataset&)>;

// The invoice's values the item row receives before its build-up, in this order.
std::vector<QVariant> valoresDaNota(Dataset& nota)
{
    return {nota.fieldByName(u"CODIGO_EMPRESA"_s).value(), nota.fieldByName(u"TOTAL_PRODUTOS"_s).value(),
            nota.fieldByName(u"DESCONTOS"_s).value(), nota.fieldByName(u"DESPESAS_ACESSORIAS"_s).value(),
            nota.fieldByName(u"FRETE"_s).value()};
}

void recebeValoresDaNota(Dataset& item, const std::vector<QVariant>& v)
{
    item.fieldByName(u"CODIGO_EMPRESA"_s).setValue(v[0]);
    item.fieldByName(u"TOTAL_PRODUTOS_NOTA"_s).setValue(v[1]);
    item.fieldByName(u"DESCONTOS_NOTA"_s).setValue(v[2]);
    item.fieldByName(u"DESPESAS_ACESSORIAS_NOTA"_s).setValue(v[3]);
    item.fieldByName(u"FRETE_NOTA"_s).setValue(v[4]);
}

// VALOR_UNITARIO from the walk's total and the stock quantity costed last.
CustoMedioUnitario custoUnitario(Dataset& item, double total, double quantidade,
                                 const std::function<void(const CustoMedioUnitario&)>& depois)
{
    // A stock quantity of 0 never divides: the cost is then taken whole.
    if (quantidade == 0) quantidade = 1;
    platform::db::Field& unitario = item.fieldByName(u"VALOR_UNITARIO"_s);
    CustoMedioUnitario custo;
    custo.anterior = unitario.asFloat();
    unitario.setAsFloat(total / quantidade);
    custo.atual = unitario.asFloat();
    if (depois) depois(custo);
    return custo;
}

// The walk shared by the unit cost and the average cost: down to the last complement, then
// up to the first invoice, costing the material in each invoice once.
// `lembra`: the build-up reads nothing but the fields (no hook of its own), so its result may be
// remembered while a MemoriaCadeiaComplementos lives.
std::optional<CustoMedioUnitario> custoDaCadeia(Dataset* item, Dataset& nota, const Composicao& composicao,
                                                const std::function<void(const CustoMedioUnitario&)>& depois,
                                                bool lembra = false)
{
    if (!item || !item->active() || !item->isEditing())
        return std::nullopt;

    No no;
    no.sequencial = nota.fieldByName(u"SEQUENCIAL_NOTA_ENTRADA"_s).asInteger();
    no.empresa = nota.fieldByName(u"CODIGO_EMPRESA"_s).value();
    const qint64 editada = no.sequencial;
    if (editada != 0) {
        // The key bound as text, as BuscaValor binds it.
        const auto dev = linhaDeReferencia(
            u"SELECT Devolucao FROM korva_mat.categoria_nota_entrada WHERE sequencial_categoria_entrada = :1"_s,
            {platform::db::valueToString(nota.fieldByName(u"SEQUENCIAL_CATEGORIA_ENTRADA"_s).value())});
        no.devolucao = dev && (*dev)[0].isValid() && !(*dev)[0].isNull() ? (*dev)[0].toInt() : 0;
    }
    no.cliFor = nota.fieldByName(no.devolucao != 0 ? u"CODIGO_CLIENTE"_s : u"CODIGO_FORNECEDOR"_s).value();

    // The same invoice link and the same values read give the same cost: the walk and the
    // build-up are not done again (the item still receives the invoice's values).
    lembra = lembra && vizinhosLidos;
    if (lembra && vizinhosLidos->ultimo) {
        const CustoLembrado& u = *vizinhosLidos->ultimo;
        if (u.item == item && u.linha == item->bookmark() && u.sequencial == no.sequencial && u.sequencial == editada
            && mesmoValor(u.empresa, no.empresa) && mesmoValor(u.cliFor, no.cliFor) && u.devolucao == no.devolucao) {
            const std::vector<QVariant> daNota = valoresDaNota(nota);
            if (leriaOMesmo(u, daNota)) {
                recebeValoresDaNota(*item, daNota);
                return custoUnitario(*item, R2(u.custo.custo), u.custo.quantidade, depois);
            }
        }
    }
    const No ligacao = no;

    // Complement links that form a loop would never end the walk: each invoice once.
    QSet<qint64> descida{no.sequencial};
    while (const std::optional<No> proximo = vizinho(no, true)) {
        if (descida.contains(proximo->sequencial)) break;
        descida.insert(proximo->sequencial);
        no = *proximo;
    }

    const QString material = u"CODIGO_MATERIAL"_s;
    double total = 0;
    double quantidade = 0;
    QSet<qint64> custeadas;
    for (;;) {
        custeadas.insert(no.sequencial);
        if (no.sequencial != editada) {
            Query linhas;
            linhas.sql().add(u"SELECT i.*, ne.total_produtos total_produtos_nota, ne.descontos descontos_nota,"_s);
            linhas.sql().add(u"       ne.despesas_acessorias despesas_acessorias_nota, ne.frete frete_nota"_s);
            linhas.sql().add(u"  FROM korva_mat.item_entrada i"_s);
            linhas.sql().add(u"  JOIN korva_mat.nota_entrada ne ON ne.sequencial_nota_entrada = i.sequencial_nota_entrada"_s);
            linhas.sql().add(u" WHERE i.sequencial_nota_entrada = :sequencial_nota_entrada"_s);
            linhas.sql().add(u"   AND i.codigo_material = :codigo_material"_s);
            linhas.sql().add(u" ORDER BY i.sequencial_item_entrada"_s);
            linhas.paramByName(u"sequencial_nota_entrada"_s).setAsInteger(no.sequencial);
            linhas.paramByName(u"codigo_material"_s).setValue(item->fieldByName(material).value());
            linhas.open();
            if (!linhas.isEmpty()) {
                const CustoItem c = composicao(linhas);
                total = R2(c.custo + total);
                quantidade = c.quantidade;
            }
        } else {
            std::vector<QVariant> daNota = valoresDaNota(nota);
            recebeValoresDaNota(*item, daNota);
            std::vector<std::pair<platform::db::Field*, QVariant>> lidos;
            if (lembra) leituras = &lidos;
            CustoItem c;
            try {
                c = composicao(*item);
            } catch (...) {
                leituras = nullptr;
                throw;
            }
            leituras = nullptr;
            total = R2(c.custo + total);
            quantidade = c.quantidade;
            // Remembered for the invoice alone: with no other invoice in the walk it read nothing else.
            if (lembra && descida.size() == 1)
                vizinhosLidos->ultimo = CustoLembrado{item, item->bookmark(), ligacao.sequencial, ligacao.empresa,
                                                      ligacao.cliFor, ligacao.devolucao, std::move(daNota),
                                                      std::move(lidos), c};
        }
        const std::optional<No> origem = vizinho(no, false);
        if (!origem || custeadas.contains(origem->sequencial)) break;
        no = *origem;
    }

    // An origin found after all: the walk read other invoices, nothing is remembered.
    if (lembra && custeadas.size() != 1) vizinhosLidos->ultimo.reset();
    return custoUnitario(*item, total, quantidade, depois);
}

struct Parcelas {
    double vm;          // goods value rounded by R2 (before the item discount for the average cost)
    double share;       // share of the invoice, in per cent
};

CustoItem composicao(Dataset& l, const Parcelas& p, const std::function<void()>& calculaDiferencial)
{
    CustoItem r;
    r.quantidade = num(l, u"QUANTIDADE_UND"_s);
    const double vm = p.vm;
    const double desconto = R2(num(l, u"DESCONTOS_NOTA"_s) * p.share / 100);
    const double despesas = R2(num(l, u"DESPESAS_ACESSORIAS_NOTA"_s) * p.share / 100);
    const double frete = R2(num(l, u"VALOR_FRETE"_s));

    // The rate on the goods, but never more than the IPI the document charged (VALOR_IPI): a
    // rule's rate on an item that carries no IPI, or less, credits nothing, or what it carries.
    const double creditoIpi = num(l, u"CREDITA_IPI"_s) == 1
        ? std::min(R2(num(l, u"IPI"_s) * num(l, u"VALOR_MERCADORIA"_s) / 100), std::max(0.0, R2(num(l, u"VALOR_IPI"_s))))
        : 0.0;

    double creditoIcms = 0;
    if (num(l, u"CREDITA_ICMS"_s) == 1) {
        const double liquido = vm - desconto;
        const double base = R2(liquido - liquido * R2(num(l, u"REDUCAO_ICMS"_s)) / 100);
        const double aliquota = R2(num(l, u"ICMS"_s));
        // A base reduced to nothing falls back to the full base times the rate.
        creditoIcms = base != 0 ? R2(aliquota * base / 100) : R2(liquido * aliquota / 100);
    }

    const double pis = num(l, u"CREDITA_PIS"_s) == 1 ? R2(num(l, u"VALOR_PIS_NFE"_s)) : 0.0;
    const double cofins = num(l, u"CREDITA_COFINS"_s) == 1 ? R2(num(l, u"VALOR_COFINS_NFE"_s)) : 0.0;

    // ST, withheld ST and the interstate difference always add to the cost.
    const double st = R2(num(l, u"VALOR_ICMS_ST"_s));
    const double retido = num(l, u"VALOR_ICMS_ST_RETIDO"_s);
    const double stRetido = retido > 0 && num(l, u"VALOR_ICMS_ST"_s) == 0 ? R2(retido) : 0.0;

    if (calculaDiferencial) calculaDiferencial();
    const double diferencial = R2(num(l, u"VALOR_DIFERENCIAL_ALIQUOTA"_s));

    r.custo = R2(vm + R2(num(l, u"VALOR_IPI"_s)) - creditoIpi - creditoIcms - pis - cofins - desconto + despesas
                 + frete + st + stRetido + diferencial);
    return r;
}

} // namespace

MemoriaCadeiaComplementos::MemoriaCadeiaComplementos()
{
    if (!vizinhosLidos) {
        vizinhosLidos = new VizinhosLidos;
        m_dona = true;
    }
}

MemoriaCadeiaComplementos::~MemoriaCadeiaComplementos()
{
    if (m_dona) {
        delete vizinhosLidos;
        vizinhosLidos = nullptr;
    }
}

double Redonda(double Valor, int CasasDecimais)
{
    Query q(u"select /*PRG #1757*/ round(:valor,:casas_decimais) valor from dual"_s);
    q.paramByName(u"valor"_s).setAsFloat(Valor);
    q.paramByName(u"casas_decimais"_s).setAsInteger(CasasDecimais);
    q.open();
    return q.fieldByName(u"valor"_s).asFloat();
}

double R2(double Valor) { return platform::text::roundHalfAwayFromZero(Valor, 2); }

double TruncaCentavos(double Valor)
{
    const double inteiro = platform::text::truncateDecimals(Valor, 0);
    const double centavos = platform::text::truncateDecimals((Valor - inteiro) * 100 + 0.0001, 0);
    return inteiro + centavos / 100;
}

void Valor_Total_Item(Dataset& Item, double DescontoDigitado, QWidget* EdtDesconto)
{
    const double bruto = Redonda(num(Item, u"QUANTIDADE_CONVERSAO"_s) * num(Item, u"VALOR_UNITARIO_ITEM"_s), 2);
    if (DescontoDigitado > bruto) {
        platform::ui::dialogs().warning(u"O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."_s);
        Item.fieldByName(u"VALOR_DESCONTO_ITEM"_s).setAsFloat(0);
        if (EdtDesconto) FocaControle(EdtDesconto);
    }
    const double percentual = num(Item, u"PERCENTUAL_DESCONTO_ITEM"_s);
    const double desconto = percentual != 0 ? bruto * percentual / 100 : num(Item, u"VALOR_DESCONTO_ITEM"_s);
    if (bruto != 0)
        Item.fieldByName(u"VALOR_MERCADORIA"_s).setAsFloat(bruto - desconto);
}

void Valor_Unitario_Item(Dataset& Item)
{
    const double mercadoria = num(Item, u"VALOR_MERCADORIA"_s);
    if (mercadoria <= 0 || num(Item, u"VALOR_UNITARIO_ITEM"_s) > 0)
        return;
    const double quantidade = num(Item, u"QUANTIDADE_CONVERSAO"_s);
    if (quantidade == 0)
        return;   // no purchase quantity: no unit price can be derived
    const double percentual = num(Item, u"PERCENTUAL_DESCONTO_ITEM"_s);
    const double bruto = percentual <= 0 ? mercadoria + num(Item, u"VALOR_DESCONTO_ITEM"_s)
                                         : mercadoria / ((100 - percentual) / 100);
    Item.fieldByName(u"VALOR_UNITARIO_ITEM"_s).setAsFloat(bruto / quantidade);
}

CustoItem CustoItemNota(Dataset& Linha, const std::function<void()>& CalculaDiferencialAliquota)
{
    const double mercadoria = num(Linha, u"VALOR_MERCADORIA"_s);
    const double totalProdutos = num(Linha, u"TOTAL_PRODUTOS_NOTA"_s);
    const Parcelas p{R2(mercadoria), totalProdutos != 0 ? mercadoria * 100 / totalProdutos : 0.0};
    return composicao(Linha, p, CalculaDiferencialAliquota);
}

std::optional<CustoMedioUnitario> Valor_Unitario(Dataset* Item, Dataset& Nota, const GanchosCustoItem& Ganchos)
{
    return custoDaCadeia(
        Item, Nota, [&](Dataset& linha) { return CustoItemNota(linha, Ganchos.CalculaDiferencialAliquota); },
        [&](const CustoMedioUnitario& c) {
            if (c.atual > 0 && Ganchos.Base_Depreciacao_Bem) Ganchos.Base_Depreciacao_Bem();
        },
        !Ganchos.CalculaDiferencialAliquota);
}

CustoItem CustoItemNotaMedio(Dataset& Linha, const std::function<void()>& CalculaDiferencial)
{
    const double bruto = num(Linha, u"VALOR_MERCADORIA"_s) + num(Linha, u"VALOR_DESCONTO_ITEM"_s);
    const double totalProdutos = num(Linha, u"TOTAL_PRODUTOS_NOTA"_s);
    const Parcelas p{R2(bruto), totalProdutos != 0 ? TruncaCentavos(bruto * 100 / totalProdutos) : 0.0};
    return composicao(Linha, p, CalculaDiferencial);
}

QString CalculaDiferencialAliquotaMedio(const EntradaCustoMedio& Entrada)
{
    Dataset& item = Entrada.item;
    Dataset& nota = Entrada.nota;
    QString forma;
    if (Entrada.solicitaBoletimOcorrencia == 1) {
        forma = item.fieldByName(u"FORMA_CALCULO_DIFAL"_s).asString();
    } else {
        forma = BuscaFormaCalculoDifal(
            item.fieldByName(u"CODIGO_SITUACAO_TRIBUTARIA"_s).asString(),
            nota.fieldByName(u"UF_CLIENTE_FORNECEDOR"_s).asString(), nota.fieldByName(u"UF_EMPRESA"_s).asString(),
            num(nota, u"CODIGO_FORNECEDOR"_s), num(item, u"CODIGO_MATERIAL"_s),
            num(nota, u"SEQUENCIAL_CATEGORIA_ENTRADA"_s), num(nota, u"NATUREZA_ESTABELECIMENTO"_s),
            num(nota, u"ENQUADRAMENTO"_s), num(item, u"ID_CLASSIFICACAO_FISCAL"_s),
            num(item, u"CODIGO_NATUREZA_OPERACAO"_s), nota.fieldByName(u"DATA_ENTRADA"_s).asDateTime());
    }
    const double mercadoria = num(item, u"VALOR_MERCADORIA"_s);
    if (mercadoria > 0) {
        double valor = 0, base = 0;
        CalculaBaseValorDifAliquota(forma, valor, base, mercadoria, num(item, u"DIFERENCIAL_ALIQUOTA"_s),
                                    num(item, u"ALIQUOTA_ESTADO_ORIGEM"_s), num(item, u"ALIQUOTA_ICMS_INTERNO"_s),
                                    Entrada.liberaBaseDiferencial ? 1 : 0, num(item, u"BASE_DIFERENCIAL_ALIQUOTA"_s));
        item.fieldByName(u"VALOR_DIFERENCIAL_ALIQUOTA"_s).setAsFloat(valor);
        item.fieldByName(u"BASE_DIFERENCIAL_ALIQUOTA"_s).setAsFloat(base);
    }
    if (!nota.fieldByName(u"FORMA_CALCULO_DIFAL"_s).asString().trimmed().isEmpty())
        item.fieldByName(u"FORMA_CALCULO_DIFAL"_s).setAsString(forma);
    return forma;
}

void AtualizaBaseDepreciacaoCustoMedio(const EntradaCustoMedio& Entrada, const CustoMedioUnitario& Custo)
{
    const EstadoBemCustoMedio& b = Entrada.bem;
    if (b.controlePatrimonial != 1)
        return;
    Dataset& item = Entrada.item;
    platform::db::Field& base = item.fieldByName(u"VALOR_BASE_DEPRECIACAO_BEM"_s);
    const bool inalterado = b.valorUnitarioOld == b.valorUnitarioNew && b.quantidadeOld == b.quantidadeNew
        && b.valorBaseCiapOld == b.valorBaseCiapNew && Custo.anterior == Custo.atual;
    if (!base.isNull() && base.asFloat() != 0 && inalterado)
        return;
    base.setAsFloat(num(item, u"VALOR_UNITARIO"_s) - num(item, u"VALOR_BASE_CIAP_BEM"_s));
}

std::optional<CustoMedioUnitario> AtualizaCustoMedioItens(const EntradaCustoMedio& Entrada)
{
    return custoDaCadeia(
        &Entrada.item, Entrada.nota,
        [&](Dataset& linha) { return CustoItemNotaMedio(linha, [&] { CalculaDiferencialAliquotaMedio(Entrada); }); },
        [&](const CustoMedioUnitario& c) {
            if (c.atual > 0) AtualizaBaseDepreciacaoCustoMedio(Entrada, c);
        });
}
