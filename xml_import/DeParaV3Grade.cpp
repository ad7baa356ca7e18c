// Mapping-grid edits of the third mapping window: the material of a row and of all rows,
// the unit check and the stock quantity of the save, the CFOP search rule, the rate columns
// after a code change and the automatic entry-taxation switch.
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/NucleoDePara.h"
#include "xml_import/MateriaisDaPassagem.h"
#include "xml_import/RespostasDaPassagem.h"

#include "incoming_invoice/ModosImportacao.h"
#include "shell/C_Comum.h"
#include "invoice_items/U_Regras_Imposto_Entrada.h"

#include "platform/db/Connection.h"
#include "platform/db/Errors.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Controls.h"

#include <QCursor>
#include <QDateTime>
#include <QMenu>

using namespace platform;
using namespace xml_import;

namespace {

// The window's own routines of the purchase orders and conversion factors, called when the
// window has them.
template <class W>
void atualizaFator(W& w, const QString& material, const QString& unidade)
{
    if constexpr (requires { w.AtualizaFatorConversao(material, unidade); })
        w.AtualizaFatorConversao(material, unidade);
}

template <class W>
void verificaDireta(W& w)
{
    if constexpr (requires { w.verificaOrdemCompraDireta(); })
        w.verificaOrdemCompraDireta();
}

template <class W>
void rateioOrdemCompraMaterial(W& w, double material)
{
    if constexpr (requires { w.geraRateioOrdemCompraMaterial(material); })
        w.geraRateioOrdemCompraMaterial(material);
}

struct Destino {
    double almoxarifado = 0;
    int aplicacaoDireta = 0;
};

} // namespace

bool NucleoDePara::ImportacaoEmLote() const { return nota_entrada::ImportacaoMultiCTeEmLote(); }

// ---------------------------------------------------------------- material of one row

namespace {

// Which tables tell the company's warehouses to rule W: any warehouse (ALMOXARIFADO) or the
// active ones (V_ALMOXARIFADO), in the direct orders' query and in the first no-order one.
struct AlmoxarifadosDaEmpresa {
    bool diretaSoAtivos = false;
    bool semOrdemSoAtivos = true;
};

// The second window: the active ones for one row, any in the refresh of all rows; the third:
// for the direct orders any for one row and the active ones in the refresh of all rows, the
// active ones without orders, one row or all alike.
AlmoxarifadosDaEmpresa almoxarifadosDaEmpresa(const NucleoDePara& w, bool todasAsLinhas)
{
    if (!w.Geracao.almoxarifadoAtivoSoNaLinha)
        return {todasAsLinhas, true};
    return {!todasAsLinhas, !todasAsLinhas};
}

QString tabelaAlmoxarifados(bool soAtivos)
{
    return soAtivos ? QStringLiteral("korva_mat.v_almoxarifado") : QStringLiteral("korva_mat.almoxarifado");
}

// Rule W: warehouse and direct application of a row's material.
Destino destinoMaterial(double material, double empresa, const QStringList& pedidos, bool direta,
                        AlmoxarifadosDaEmpresa almoxarifados)
{
    std::vector<QVariant> v{material};
    for (const QString& p : pedidos)
        v.push_back(p);
    const QString emPedidos = condicaoOrdens(int(pedidos.size()), 2);
    std::optional<QVariantMap> l;
    if (!pedidos.isEmpty() && direta) {
        v.push_back(empresa);
        l = primeiraLinha(
            // Direct orders: the order item's own application type ('A' direct, 'E' stock)
            // decides; without one the material's own flag applies.
            QStringLiteral("SELECT CASE ic.tipo_aplicacao WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE m.aplicacao_direta END"
                           "       aplicacao_direta, m.codigo_almoxarifado"
                           "  FROM korva_mat.item_compra ic JOIN korva_mat.material m ON m.codigo_material = ic.codigo_material"
                           " WHERE ic.codigo_material = :1 AND ")
                + emPedidos
                + QStringLiteral(" AND m.codigo_almoxarifado IN (SELECT a.codigo_almoxarifado FROM %1 a"
                                 "                                WHERE a.codigo_empresa = :%2)")
                      .arg(tabelaAlmoxarifados(almoxarifados.diretaSoAtivos))
                      .arg(pedidos.size() + 2),
            v);
    } else if (!pedidos.isEmpty()) {
        l = primeiraLinha(
            QStringLiteral("SELECT CASE WHEN s.tipo = 2 THEN 1 ELSE 0 END aplicacao_direta,"
                           "       NVL(s.codigo_almoxarifado, m.codigo_almoxarifado) codigo_almoxarifado"
                           "  FROM korva_mat.item_compra ic JOIN korva_mat.material m ON m.codigo_material = ic.codigo_material"
                           "  LEFT JOIN korva_mat.solicitacao_compra s ON s.id_item_compra = ic.id_item_compra"
                           " WHERE ic.codigo_material = :1 AND ")
                + emPedidos,
            v);
        if (!l)
            l = primeiraLinha(QStringLiteral("SELECT aplicacao_direta, codigo_almoxarifado FROM korva_mat.material"
                                             " WHERE codigo_material = :1"),
                              {material});
    } else {
        if (almoxarifados.semOrdemSoAtivos)
            l = primeiraLinha(respostasDaPassagem(), sqlDestinoMaterial(), {material, empresa});
        else
            l = primeiraLinha(QStringLiteral("SELECT m.aplicacao_direta, m.codigo_almoxarifado FROM korva_mat.material m"
                                             " WHERE m.codigo_material = :1 AND m.codigo_almoxarifado IN"
                                             "   (SELECT a.codigo_almoxarifado FROM korva_mat.almoxarifado a"
                                             "     WHERE a.codigo_empresa = :2)"),
                              {material, empresa});
        if (!l)
            l = primeiraLinha(
                QStringLiteral("SELECT m.aplicacao_direta,"
                               "       NVL((SELECT MIN(a.codigo_almoxarifado) FROM korva_mat.v_almoxarifado a"
                               "              JOIN korva_mat.estoque e ON e.codigo_almoxarifado = a.codigo_almoxarifado"
                               "             WHERE e.codigo_material = m.codigo_material"
                               "               AND (a.codigo_empresa IS NULL OR a.codigo_empresa = :1)),"
                               "           m.codigo_almoxarifado) codigo_almoxarifado"
                               "  FROM korva_mat.material m WHERE m.codigo_material = :2"),
                {empresa, material});
    }
    Destino d;
    if (l) {
        d.almoxarifado = l->value(QStringLiteral("CODIGO_ALMOXARIFADO")).toDouble();
        d.aplicacaoDireta = l->value(QStringLiteral("APLICACAO_DIRETA")).toInt();
    }
    return d;
}

struct Material {
    QString nome, unidadePrincipal, unidadeRegistro;
};

// The material when it is free (SITUACAO 'D'), with the unit its row records: the
// document's unit when the material has a conversion to it, else the material's own.
std::optional<Material> leMaterial(const QString& codigo, const QString& unidadeDocumento)
{
    const auto l = primeiraLinha(respostasDaPassagem(), sqlMaterialLivre(), {unidadeDocumento, codigo});
    if (!l)
        return std::nullopt;
    Material m;
    m.nome = l->value(QStringLiteral("NOME")).toString();
    m.unidadePrincipal = l->value(QStringLiteral("CODIGO_UNIDADE_MEDIDA")).toString();
    const QString doc = l->value(QStringLiteral("UNIDADE_DOCUMENTO")).toString();
    m.unidadeRegistro = doc.isEmpty() ? m.unidadePrincipal : doc;
    return m;
}

bool codigoValido(const QString& codigo)
{
    bool ok = false;
    codigo.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

void NucleoDePara::rxmDataProdutoChange()
{
    db::MemTable& d = m_RxMemoryData;
    const bool jaEditava = d.isEditing();
    const QString codigo = d[QStringLiteral("ProdutoPara")].asString();
    if (codigo.isEmpty())
        return;
    const QString unidade = d[QStringLiteral("UnidadeMedida")].asString();
    const auto m = codigoValido(codigo) ? leMaterial(codigo, Geracao.unidadeMaiuscula ? unidade.toUpper() : unidade)
                                        : std::nullopt;
    if (!m) {
        emEdicao(d);
        d[QStringLiteral("ProdutoPara")].clear();
        d[QStringLiteral("DescricaoProdutoPara")].clear();
        recusaAviso(Aviso::Material, QStringLiteral("Material não existe ou está bloqueado!"));
    }
    emEdicao(d);
    d[QStringLiteral("DescricaoProdutoPara")].setAsString(m->nome);
    d[QStringLiteral("UnidadeEstoque")].setAsString(m->unidadePrincipal);
    // The unit the row records: the document's when the material converts it, or the
    // material's own, whose factor then follows from the document's unit below (a line
    // without a unit, a CT-e component, is counted in the material's own unit).
    const bool doDocumento = Geracao.unidadeDoDocumentoNoMaterial;
    d[QStringLiteral("UnidadeMaterial")].setAsString(doDocumento ? m->unidadeRegistro : m->unidadePrincipal);
    if (doDocumento && !m->unidadeRegistro.isEmpty())
        atualizaFator(*this, codigo, m->unidadeRegistro);
    else if (!doDocumento && unidade.isEmpty() && !m->unidadePrincipal.isEmpty())
        atualizaFator(*this, codigo, m->unidadePrincipal);
    verificaDireta(*this);
    const Destino w = destinoMaterial(codigo.toDouble(), CodigoEmpresa, ordensDigitadas(ctl->Memo_OrdemCompra->toPlainText()), m_ordemCompraDireta == 1,
                                      almoxarifadosDaEmpresa(*this, false));
    emEdicao(d);
    d[QStringLiteral("CodigoAlmoxarifado")].setAsFloat(w.almoxarifado);
    d[QStringLiteral("AplicacaoDireta")].setAsInteger(w.aplicacaoDireta);
    // Where a factor stores its row, the material step stores its own columns first.
    if (!jaEditava || Geracao.fatorGravaLinha)
        d.post();
    // The factor of the document's unit; on the row still in edit, the unit the row records
    // when it is the same has brought its factor already (the factor and the quantities it
    // gives depend on nothing written since).
    const QString documento = d[QStringLiteral("UnidadeMedida")].asString();
    if (doDocumento && jaEditava && !m->unidadeRegistro.isEmpty() && documento == m->unidadeRegistro)
        return;
    atualizaFator(*this, codigo, documento);
}

void NucleoDePara::RxMemoryDataProdutoParaValidate(const QString& novoCodigo)
{
    if (novoCodigo.trimmed().isEmpty())
        return;
    std::optional<QVariantMap> material;
    if (codigoValido(novoCodigo))
        material = primeiraLinha(respostasDaPassagem(), sqlAplicacaoDireta(), {novoCodigo.trimmed()});
    const QVariant aplicacao = material ? material->value(QStringLiteral("APLICACAO_DIRETA")) : QVariant();
    m_RxMemoryData[QStringLiteral("AplicacaoDireta")].setValue(nulo(aplicacao) ? QVariant() : QVariant(aplicacao.toInt()));
    RxMemoryDataAfterScroll();
}

void NucleoDePara::RxMemoryDataUnidadeMaterialValidate(const QString& unidade)
{
    if (unidade.isEmpty())
        return;
    const auto conversoes =
        primeiraLinha(respostasDaPassagem(), sqlUnidadeDoMaterial(), {m_RxMemoryData[QStringLiteral("ProdutoPara")].asString(), unidade});
    const int existe = conversoes ? conversoes->value(QStringLiteral("QUANTAS")).toInt() : 0;
    if (existe == 0)
        throw db::Error(QStringLiteral("Unidade de Medida não cadastrada para este material!"));
}

void NucleoDePara::atualizaDadosMateriais()
{
    db::MemTable& d = m_RxMemoryData;
    if (!d.active() || d.isEmpty() || d[QStringLiteral("ProdutoPara")].asString().isEmpty())
        return;
    d.post();
    const db::Bookmark atual = d.bookmark();
    const QStringList pedidos = ordensDigitadas(ctl->Memo_OrdemCompra->toPlainText());
    d.disableControls();
    try {
        for (d.first(); !d.eof(); d.next()) {
            const QString codigo = d[QStringLiteral("ProdutoPara")].asString();
            if (codigo.isEmpty())
                continue;
            const auto m = codigoValido(codigo) ? leMaterial(codigo, d[QStringLiteral("UnidadeMedida")].asString()) : std::nullopt;
            if (!m) {
                const QString aviso = textoAviso(Aviso::Material, QStringLiteral("Material não existe ou está bloqueado!"));
                if (ImportacaoEmLote() || (!Geracao.materialAusenteSoNoLote && Unseen()))
                    throw db::Error(aviso);
                ui::dialogs().information(aviso, QStringLiteral("Material"));
                d.edit();
                d[QStringLiteral("ProdutoPara")].clear();
                d[QStringLiteral("DescricaoProdutoPara")].clear();
                d.post();
                continue;
            }
            d.edit();
            d[QStringLiteral("DescricaoProdutoPara")].setAsString(m->nome);
            d[QStringLiteral("UnidadeEstoque")].setAsString(m->unidadePrincipal);
            d[QStringLiteral("UnidadeMaterial")].setAsString(m->unidadeRegistro);
            if (!m->unidadeRegistro.isEmpty())
                atualizaFator(*this, codigo, m->unidadeRegistro);
            verificaDireta(*this);
            const Destino w = destinoMaterial(codigo.toDouble(), CodigoEmpresa, pedidos, m_ordemCompraDireta == 1,
                                              almoxarifadosDaEmpresa(*this, true));
            emEdicao(d);
            d[QStringLiteral("CodigoAlmoxarifado")].setAsFloat(w.almoxarifado);
            d[QStringLiteral("AplicacaoDireta")].setAsInteger(w.aplicacaoDireta);
            d.post();
            atualizaFator(*this, codigo, d[QStringLiteral("UnidadeMedida")].asString());
            if (d[QStringLiteral("AplicacaoDireta")].asInteger() == 1
                && (Geracao.ordensDoMemoNoRateio || !m_RxMemoryOrdemCompra.isEmpty())) {
                listaOrdensDoMemo();
                rateioOrdemCompraMaterial(*this, codigo.toDouble());
            }
        }
    } catch (...) {
        d.enableControls();
        throw;
    }
    if (d.bookmarkValid(atual))
        d.gotoBookmark(atual);
    d.enableControls();
}

void NucleoDePara::listaOrdensDoMemo()
{
    if (!m_RxMemoryOrdemCompra.isEmpty())
        return;
    for (const QString& p : ordensDigitadas(ctl->Memo_OrdemCompra->toPlainText())) {
        m_RxMemoryOrdemCompra.append();
        m_RxMemoryOrdemCompra[QStringLiteral("NUMERO_ORDEM_COMPRA")].setAsString(p);
        m_RxMemoryOrdemCompra.post();
    }
}

// ---------------------------------------------------------------- the save's unit and quantity

void NucleoDePara::validaUnidadeMedida(const QString& unidade_medida)
{
    const int existe = conexao()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.unidade_medida WHERE codigo_unidade_medida = :1"),
                                   {Geracao.unidadeMaiuscula ? unidade_medida.toUpper() : unidade_medida})
                           .toInt();
    if (existe == 0)
        recusaAviso(Aviso::Unidade, QStringLiteral("Unidade de Medida informada não existe! Por Favor verifique!"));
}

double NucleoDePara::retornaQtd(double codigoMaterial, double produtoQtde, double qtdeConvertida,
                                                           const QString& unidade)
{
    if (m_calcula_qtd != 0)
        return qtdeConvertida;
    const QVariant fator = conexao().scalar(QStringLiteral("SELECT korva_mat.f_fator_conversao_compra(:1, :2) FROM dual"),
                                            {codigoMaterial, unidade});
    return fator.toDouble() * produtoQtde;
}

// ---------------------------------------------------------------- tax codes

void NucleoDePara::defineRegraCfop()
{
    if (Geracao.regraCfopSoNFe && EspecieDocumento() != QStringLiteral("NFe"))
        return;
    bool ok = false;
    const qint64 cfop = m_RxMemoryData[QStringLiteral("CfopDe")].asString().trimmed().toLongLong(&ok);
    const QString primeiro = ok ? QString::number(cfop).left(1) : QString();
    const QString entrada = primeiro == QStringLiteral("5") ? QStringLiteral("1")
        : primeiro == QStringLiteral("6")                    ? QStringLiteral("2")
        : primeiro == QStringLiteral("7")                    ? QStringLiteral("3")
                                                             : QString();
    m_ExisteRegraNFE = !entrada.isEmpty();
    if (m_ExisteRegraNFE)
        m_SQLRegraCFOPNFE = QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO \"Código\", NOME \"Descrição\""
                                         " FROM KORVA_MAT.NATUREZA_OPERACAO WHERE OPERACAO = 'E'"
                                         " AND SUBSTR(TO_CHAR(CODIGO_NATUREZA_OPERACAO), 1, 1) = '%1'")
                              .arg(entrada);
}

namespace {

void editavel(ui::Grid* grade, const char* coluna, bool sim)
{
    if (!grade)
        return;
    // The grid's rows are rebuilt only when the column's lock changes: the mapping pass sets
    // the same locks for every item.
    if (ui::GridColumn* c = grade->column(QString::fromLatin1(coluna)); c && c->readOnly == sim) {
        c->readOnly = !sim;
        grade->columnsChanged();
    }
}

} // namespace

void NucleoDePara::RxMemoryDataIcmsParaChange()
{
    if (!m_Confere || !Geracao.aliquotasEditaveis)
        return;
    db::MemTable& d = m_RxMemoryData;
    if (EspecieDocumento() == QStringLiteral("NFe")) {
        editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaIcms", false);
        return;
    }
    const QVariant tipo = conexao().scalar(QStringLiteral("SELECT codigo_tipo_tributacao FROM korva_fis.situacao_tributaria"
                                                          " WHERE codigo_situacao_tributaria = :1"),
                                           {d[QStringLiteral("IcmsPara")].asString()});
    if (!nulo(tipo) && tipo.toString() == QStringLiteral("1")) {
        editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaIcms", true);
    } else {
        emEdicao(d);
        d[QStringLiteral("AliquotaIcms")].setAsFloat(0);
        editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaIcms", false);
    }
}

namespace {

// Once per code for a whole mapping pass (each item's PIS and COFINS codes ask it).
bool pisCofinsTributado(const QString& codigo)
{
    const auto linha = primeiraLinha(respostasDaPassagem(),
                                     QStringLiteral("SELECT codigo_tipo_tributacao FROM korva_fis.situacao_tributaria_pis_cofins"
                                                    " WHERE codigo_situacao_pis_cofins = :1"),
                                     {codigo});
    const QVariant tipo = linha && !linha->isEmpty() ? linha->first() : QVariant();
    return !nulo(tipo) && tipo.toString() == QStringLiteral("1");
}

} // namespace

// A PIS/COFINS situation that is not taxed clears its rate and locks the rate column. With
// the PIS situation kept apart (PisPara), the COFINS code governs the COFINS rate only.
void NucleoDePara::RxMemoryDataCofinsParaChange()
{
    if (!m_Confere || !Geracao.aliquotasEditaveis)
        return;
    db::MemTable& d = m_RxMemoryData;
    const bool pisProprio = d.findField(QStringLiteral("PisPara")) != nullptr;
    const bool tributado = pisCofinsTributado(d[QStringLiteral("CofinsPara")].asString());
    if (!tributado) {
        emEdicao(d);
        if (!pisProprio)
            d[QStringLiteral("AliquotaPis")].setAsFloat(0);
        d[QStringLiteral("AliquotaCofins")].setAsFloat(0);
    }
    const bool abre = tributado || m_permiteAlterarAliqPISCOFINS;
    if (!pisProprio)
        editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaPis", abre);
    editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaCofins", abre);
}

void NucleoDePara::RxMemoryDataPisParaChange()
{
    if (!m_Confere || !Geracao.aliquotasEditaveis)
        return;
    db::MemTable& d = m_RxMemoryData;
    const bool tributado = pisCofinsTributado(d[QStringLiteral("PisPara")].asString());
    if (!tributado) {
        emEdicao(d);
        d[QStringLiteral("AliquotaPis")].setAsFloat(0);
    }
    editavel(ctl->cxGrid1DBBandedTableView1, "AliquotaPis", tributado || m_permiteAlterarAliqPISCOFINS);
}

// ---------------------------------------------------------------- automatic entry taxation

void NucleoDePara::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    m_vImpostoEntradaAutomatico = ImpostoEntradaAutomaticoAtivo();
    if (m_vImpostoEntradaAutomatico) {
        vDataImpostoEntradaAutomatico = InicioImpostoEntradaAutomatico();
        QDate entrada;
        try {
            entrada = ctl->edt_Data->date();
        } catch (const std::exception&) {
            entrada = QDate();   // a text that is no date counts as empty
        }
        const QDate inicio = vDataImpostoEntradaAutomatico.toDateTime().date();
        if (!entrada.isValid() || entrada < inicio) {
            m_vImpostoEntradaAutomatico = false;
            ctl->btnVisualizaRegrasImpostos->setVisible(false);
        } else {
            ctl->btnVisualizaRegrasImpostos->setVisible(true);
        }
    } else {
        ctl->btnVisualizaRegrasImpostos->setVisible(false);
    }
    // The second generation sets the columns in its load and category exit instead.
    if (Geracao.impostoAutomaticoPelaData)
        HabilitaDesabilitaColunasImpostoAuto();
}

void NucleoDePara::HabilitaDesabilitaColunasImpostoAuto()
{
    // While the rules give the codes and rates, their columns take no typing; the "DE"
    // columns never do.
    for (const char* c : {"CfopPara", "IcmsPara", "IpiPara", "CofinsPara", "PisPara"})
        editavel(ctl->cxGrid1DBBandedTableView1, c, !m_vImpostoEntradaAutomatico);
    for (const char* c : {"AliquotaIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        editavel(ctl->cxGrid1DBBandedTableView1, c, !m_vImpostoEntradaAutomatico && Geracao.aliquotasEditaveis);
    for (const char* c : {"CfopDe", "IcmsDe", "IpiDe", "CofinsDe", "PisDe"})
        editavel(ctl->cxGrid1DBBandedTableView1, c, false);
}

// ---------------------------------------------------------------- handlers

void NucleoDePara::ligaMenuTitulos()
{
    // The pop-up menu clicks the title buttons; a plan locked by the carrier's rule stays as
    // built.
    const auto adiciona = [this] { if (ctl->sbInserirTitulo->isEnabled()) sbInserirTituloClick(); };
    const auto exclui = [this] { if (ctl->sbExcluirTitulo->isEnabled()) sbExcluirTituloClick(); };
    QMenu* menu = nullptr;
    if (Geracao.menuTitulosComAtalhos) {
        // The detail-grid menu of the base window, with its keys (Insert, Ctrl+Del) acting
        // where the titles grid has the focus only: Insert in the items grid adds no title.
        menu = PopupMenu2();
        for (ui::MenuItem* item : {Adiciona1(), Modifica1(), Exclui1()}) {
            item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            ctl->cxGridTitulos->addAction(item);
        }
        Modifica1()->setVisible(false);
        AoClicar(Adiciona1(), this, adiciona);
        AoClicar(Exclui1(), this, exclui);
        ctl->sbInserirTitulo->setToolTip(QStringLiteral("Inclui Titulo"));
        ctl->sbExcluirTitulo->setToolTip(QStringLiteral("Exclui Titulo"));
    } else {
        menu = MenuJanela(this, QStringLiteral("PopupMenuTitulos"));
        AoClicar(ItemMenu(this, menu, QStringLiteral("AdicionaTitulo1"), QStringLiteral("Adiciona"), QKeySequence()), this,
                 adiciona);
        AoClicar(ItemMenu(this, menu, QStringLiteral("ExcluiTitulo1"), QStringLiteral("Exclui"), QKeySequence()), this,
                 exclui);
    }
    ctl->cxGridTitulos->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ctl->cxGridTitulos, &QWidget::customContextMenuRequested, this,
                     [menu](const QPoint&) { menu->popup(QCursor::pos()); });
}

void NucleoDePara::ligaEventosMapeamento()
{
    if (eventosMapeamentoLigados)
        return;
    eventosMapeamentoLigados = true;
    db::MemTable& d = m_RxMemoryData;
    // The field checks of the material and its unit: the second generation has none (its
    // constructor sets Geracao after this runs, so the flag is read at each check).
    encadeia(d[QStringLiteral("ProdutoPara")].onValidate, [this](db::Field& f) {
        if (m_Confere && Geracao.validaMaterialEUnidade)
            RxMemoryDataProdutoParaValidate(f.asString());
    });
    encadeia(d[QStringLiteral("ProdutoPara")].onChange, [this](db::Field&) {
        if (m_Confere)
            rxmDataProdutoChange();
    });
    encadeia(d[QStringLiteral("UnidadeMaterial")].onValidate, [this](db::Field& f) {
        if (m_Confere && Geracao.validaMaterialEUnidade)
            RxMemoryDataUnidadeMaterialValidate(f.asString());
    });
    encadeia(d[QStringLiteral("IcmsPara")].onChange, [this](db::Field&) { RxMemoryDataIcmsParaChange(); });
    encadeia(d[QStringLiteral("CofinsPara")].onChange, [this](db::Field&) { RxMemoryDataCofinsParaChange(); });
    if (db::Field* pis = d.findField(QStringLiteral("PisPara")))
        encadeia(pis->onChange, [this](db::Field&) { RxMemoryDataPisParaChange(); });
    encadeia(d.afterScroll, [this](db::Dataset&) { RxMemoryDataAfterScroll(); });

    // Codes checked before they reach the row: a refused code leaves the former value.
    encadeia(m_RxMTitulos[QStringLiteral("Fornecedor")].onValidate, [this](db::Field&) { RxMTitulosFornecedorChange(); });
    encadeia(m_RxMDistribuicaoCusto[QStringLiteral("CodigoContaContabil")].onValidate,
             [this](db::Field&) { RxMDistribuicaoCustoContaChange(); });
    encadeia(m_RxMDistribuicaoCusto[QStringLiteral("CodigoObjetoCusto")].onValidate,
             [this](db::Field&) { RxMDistribuicaoCustoObjetoChange(); });
    encadeia(m_RxMDistribuicaoCusto.beforePost, [this](db::Dataset&) { RxMDistribuicaoCustoBeforePost(); });
    m_RxMDistribuicaoCusto[QStringLiteral("Valor")].displayFormat = QStringLiteral(",0.00");
    m_RxMTitulos[QStringLiteral("Valor")].displayFormat = QStringLiteral("###,###,###,##0.00");

    AoClicar(ctl->sbInserirTitulo, this, [this] { sbInserirTituloClick(); });
    AoClicar(ctl->sbExcluirTitulo, this, [this] { sbExcluirTituloClick(); });
    // The supplier cell (and F3 in it) searches every supplier.
    ctl->cxGridTitulos->column(QStringLiteral("Fornecedor"))->onButtonClick = [this](ui::GridColumn&) { cxGrid2FornecedorButtonClick(); };
    AoClicar(ctl->BIncluirDistribuicao, this, [this] { BIncluirDistribuicaoClick(); });
    AoClicar(ctl->BExcluirDistribuicao, this, [this] { BExcluirDistribuicaoClick(); });
    // The distribution grid's pop-up menu clicks the same buttons ("Modifica" is hidden);
    // its account and cost-object cells (and F3 in them) search their codes.
    QMenu* menuDistribuicao = MenuJanela(this, QStringLiteral("PopupMenuDistribuicao"));
    AoClicar(ItemMenu(this, menuDistribuicao, QStringLiteral("AdicionaDistribuicao1"), QStringLiteral("Adiciona"), QKeySequence()),
             this, [this] { if (ctl->BIncluirDistribuicao->isEnabled()) BIncluirDistribuicaoClick(); });
    AoClicar(ItemMenu(this, menuDistribuicao, QStringLiteral("ExcluiDistribuicao1"), QStringLiteral("Exclui"), QKeySequence()),
             this, [this] { if (ctl->BExcluirDistribuicao->isEnabled()) BExcluirDistribuicaoClick(); });
    ItemMenu(this, menuDistribuicao, QStringLiteral("ModificaDistribuicao1"), QStringLiteral("Modifica"), QKeySequence())
        ->setVisible(false);
    ctl->cxGridDistribuicao->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ctl->cxGridDistribuicao, &QWidget::customContextMenuRequested, this,
                     [menuDistribuicao](const QPoint&) { menuDistribuicao->popup(QCursor::pos()); });
    ctl->cxGridDistribuicao->column(QStringLiteral("CodigoContaContabil"))->onButtonClick =
        [this](ui::GridColumn&) { cxGridDistribuicaoContaButtonClick(); };
    ctl->cxGridDistribuicao->column(QStringLiteral("CodigoObjetoCusto"))->onButtonClick =
        [this](ui::GridColumn&) { cxGridDistribuicaoObjetoButtonClick(); };
}
