#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/DeParaV1Interno.h"
#include "xml_import/DeParaV3Comum.h"
#include "xml_import/LeituraNFe.h"
#include "xml_import/RespostasDaPassagem.h"

#include "fiscal_documents/binding/Binding.h"
#include "shell/Rotinas.h"

#include "platform/db/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"
#include "platform/ui/PageControl.h"

using namespace platform;
using xml_import::dataDoDocumento;
using xml_import::dataValida;
using xml_import::valorDocumento;

namespace {

QString textoV1(const std::string& s) { return QString::fromStdString(s); }

// The sum of one weight of every volume, as a document amount ("." as decimal point).
QString somaPesos(const std::vector<QString>& pesos, const char* membro)
{
    double soma = 0;
    bool algum = false;
    for (const QString& p : pesos)
        if (!p.trimmed().isEmpty()) {
            soma += valorDocumento(p, QStringLiteral("transp / vol / %1").arg(QString::fromLatin1(membro)));
            algum = true;
        }
    return algum ? QString::number(soma, 'f', 3) : QString();
}

// The size of one text field of a memory table that holds no rows yet; the fields (and what
// hangs on them) stay the same objects.
void redefineTamanho(db::MemTable& t, const QString& campo, int tamanho)
{
    const std::vector<db::FieldDef> definicoes = t.fieldDefs();
    t.close();
    t.clearFieldDefs();
    for (const db::FieldDef& f : definicoes)
        t.addFieldDef(f.name, f.kind, f.name == campo ? tamanho : f.size, f.required);
    t.open();
}

} // namespace

TF_Nota_Entrada_DE_PARA_Produtos::TF_Nota_Entrada_DE_PARA_Produtos(QWidget* owner)
    : NucleoDePara(owner, QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Importação de XML"));
    // The first generation's items: VALOR_TOTAL is the value less the discount, every item
    // (a CT-e's too) is taxed on its own bases, the save records the rows' unit conversions
    // with the factor given, and a PIS/COFINS code is only checked (the rates stay the
    // document's or the CT-e parameter's).
    Geracao.valorTotalComIpi = false;
    Geracao.baseCteDoDocumento = false;
    Geracao.aprendeConversao = true;
    Geracao.aliquotaPisCofinsPadrao = false;
    // Its items carry the converted quantity, the ICMS code also as SITUACAO_TRIBUTARIA_ICMS,
    // the document's IPI value also when the IPI is credited (the invoice's check compares
    // the items' IPI with the invoice's), the document's IPI, PIS and COFINS values, the
    // computed base for PIS and COFINS when the PIS has none (a CT-e's too) and the value
    // less the discount for any base still empty; the unit the row records is the entry
    // unit, and the IPI is never added to the ICMS base.
    Geracao.quantidadeNoItem = true;
    Geracao.situacaoIcmsNoItem = true;
    Geracao.valoresNfeCalculados = false;
    // Its divergence report names the importing user right after the date.
    Geracao.usuarioAposData = true;
    Geracao.basesPisCofinsPeloPis = true;
    Geracao.basesVaziasPeloValor = true;
    Geracao.destacaIpiDoMaterial = false;
    Geracao.unidadeEntradaEstoque = false;
    // The titles grid's pop-up "&Adiciona" (Insert) and "&Exclui" (Ctrl+Del), its "&Modifica"
    // hidden, and the title buttons' hints.
    Geracao.menuTitulosComAtalhos = true;
    Geracao.empresaLocalPadraoNosTitulos = true;
    // Its pending-order search reads the purchase process from its own table.
    Geracao.processoCompraDoCadastro = true;
    // The material button only writes the material: the material step decides its direct
    // application by the listed orders. A document model the company lacks is no model (null),
    // and only a category of DEVOLUCAO 1 is a return, for the entity check and the header alike.
    Geracao.aplicacaoDiretaNoBotaoMaterial = false;
    Geracao.modeloAusenteZero = false;
    Geracao.devolucaoNaoZeroNoCabecalho = false;
    // An instalment or bill without value is refused as any amount that is no number.
    Geracao.valorVazioDoTituloRecusado = true;
    // The CFOP list's supplier is the one whose CNPJ (CGC) is the issuer's; no accounts, cost
    // objects or remittance invoices are listed.
    Geracao.fornecedorDaCfopPeloCgc = true;
    Geracao.listasDeRateio = false;
    Geracao.listaDeRemessa = false;
    // A referenced document without key of a model other than 1/01 or 4/04 is written with
    // nothing but its ID and the invoice's sequence.
    Geracao.outroModeloSemDados = true;
    // The material's name in the item rows holds 40 characters.
    redefineTamanho(RxMemoryData(), QStringLiteral("DescricaoProdutoPara"), 40);
    // The material step records the material's own unit and brings the factor of the
    // document's unit (none registered: the user gives it); a factor stores its row with the
    // converted quantity; the unit is checked by the save's items only.
    Geracao.unidadeDoDocumentoNoMaterial = false;
    Geracao.fatorGravaLinha = true;
    Geracao.validaMaterialEUnidade = false;
    // The factor is the document unit's: the "Und" button of the material writes the unit
    // alone (the chosen unit's factor would convert a quantity of another unit, and the save
    // would learn it as the document unit's).
    Geracao.fatorDaUnidadeEscolhida = false;
    // The document's unit is looked up as written (material step, factor, unit check).
    Geracao.unidadeMaiuscula = false;
    // The rates are the document's (or the CT-e parameter's): their columns take no typing,
    // and a situation's change neither clears nor opens them.
    Geracao.aliquotasEditaveis = false;
    // Once mapped, the window keeps the first category's row; a CT-e line finds the parameter
    // of its description whatever its material (the material step tells a missing one).
    Geracao.categoriaFixaAposMapeamento = true;
    Geracao.parametroCteSemMaterial = true;
    // Its save leaves the transfer orders' box quantities alone and splits each merged item's
    // value, discount, expenses and freight over the orders.
    Geracao.qtdeCaixasTransferencia = false;
    // No box column and no transport modality: the category's flags for them stay unread.
    Geracao.colunaQtdeCaixa = false;
    Geracao.modalidadeDaCategoria = false;
    Geracao.rateioPorItemAgrupado = true;
    Geracao.ipiEStNoRateio = false;
    // The split writes the commitment of the order's request as it is: there is no account
    // cell in between to check it against the company's accounts.
    Geracao.empenhoDaSolicitacao = true;
    // The category's tables map this window's documents: no entry-tax rule columns, no
    // remittance, box or retained-ST columns, no distribution box.
    for (const char* coluna : {"NotaRemessa", "QtdeCxPc", "AgruparMaterial", "FORMATO_ICMS_ST_RETIDO",
                               "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO",
                               "VALOR_ICMS_ST_RETIDO"})
        if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QString::fromLatin1(coluna)))
            c->visible = false;
    // Nor the note on the "Agrupar Qtde*" column it does not have.
    if (auto* nota = component<ui::Label>(QStringLiteral("lbAgruparQtde")))
        nota->setVisible(false);
    // The rates' cells are read only (aliquotasEditaveis off).
    for (const char* coluna : {"AliquotaIcms", "ReducaoIcms", "AliquotaIPI", "AliquotaPis", "AliquotaCofins"})
        if (ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->column(QString::fromLatin1(coluna)))
            c->readOnly = true;
    ctl->cxGrid1DBBandedTableView1->columnsChanged();
    ligaChecagensV1();
    finishCreate();
}

// In a window the user sees, each check of a column tells its refusal in an information box
// captioned with its subject and stops silently (the field keeps its former value); a
// material that is missing or blocked is told and left empty, not refused. Unseen, the
// error goes on. The CFOP is this window's own check: an entry operation of the supplier's
// state relation to the company's ("DE" within the state, "FE" from another).
void TF_Nota_Entrada_DE_PARA_Produtos::ligaChecagensV1()
{
    const auto comTitulo = [this](std::function<void(db::Field&)>& passo, const QString& titulo, bool recusa) {
        passo = [this, anterior = passo, titulo, recusa](db::Field& f) {
            if (!anterior)
                return;
            try {
                anterior(f);
            } catch (const db::Error& e) {
                if (Unseen())
                    throw;
                ui::dialogs().information(e.message(), titulo);
                if (recusa)
                    db::abort();
            }
        };
    };
    RxMemoryData()[QStringLiteral("CfopPara")].onValidate = [this](db::Field& f) {
        const QString cfop = f.asString();
        if (!Confere() || cfop.isEmpty())
            return;
        // Once per distinct code while a mapping pass runs (it writes none of these tables).
        const auto operacao = xml_import::primeiraLinha(
                                xml_import::respostasDaPassagem(), QStringLiteral(
                                            "SELECT N.CST_PADRAO_IPI FROM KORVA_MAT.NATUREZA_OPERACAO N"
                                            " WHERE N.CODIGO_NATUREZA_OPERACAO = :1"
                                            " AND N.OPERACAO = 'E' AND N.TIPO_NATUREZA = CASE WHEN NVL((SELECT MAX(F.UF)"
                                            " FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = (SELECT MIN(G.CODIGO_FORNECEDOR)"
                                            " FROM KORVA_MAT.FORNECEDOR G WHERE KORVA.SO_NUMERO(G.CGC) = KORVA.SO_NUMERO(:2))), ' ')"
                                            " = NVL((SELECT MAX(E.UF) FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :3), ' ')"
                                            " THEN 'DE' ELSE 'FE' END"),
                                {cfop, FCNPJEmitente(), double(CodigoEmpresa)});
        if (operacao) {
            // The operation's default IPI situation goes into the row (and through its check).
            const QVariant ipi = operacao->first();
            if (!db::isNull(ipi) && !ipi.toString().trimmed().isEmpty())
                RxMemoryData()[QStringLiteral("IpiPara")].setAsString(ipi.toString().trimmed());
            return;
        }
        if (Unseen())
            throw db::Error(QStringLiteral("CFOP inválido."));
        ui::dialogs().information(QStringLiteral("CFOP inválido."), QStringLiteral("CFOP"));
        db::abort();
    };
    db::MemTable& d = RxMemoryData();
    comTitulo(d[QStringLiteral("IcmsPara")].onValidate, QStringLiteral("ICMS"), true);
    comTitulo(d[QStringLiteral("IpiPara")].onValidate, QStringLiteral("IPI"), true);
    comTitulo(d[QStringLiteral("IpiPara")].onChange, QStringLiteral("IPI"), true);
    comTitulo(d[QStringLiteral("CofinsPara")].onValidate, QStringLiteral("PIS/Cofins"), true);
    comTitulo(d[QStringLiteral("PisPara")].onValidate, QStringLiteral("PIS/Cofins"), true);
    comTitulo(d[QStringLiteral("ProdutoPara")].onChange, QStringLiteral("Material"), false);
    comTitulo(RxMTitulos()[QStringLiteral("Fornecedor")].onValidate, QStringLiteral("Títulos"), true);
    // A referenced document's number typed once the window is loaded checks the current
    // title's supplier as a change of that supplier does: a supplier gone refuses the number.
    xml_import::encadeia(RxMemoryDocRelacionados()[QStringLiteral("Nota")].onValidate, [this](db::Field&) {
        if (Confere() && RxMTitulos().active() && !RxMTitulos().isEmpty())
            RxMTitulosFornecedorChange();
    });
    comTitulo(RxMemoryDocRelacionados()[QStringLiteral("Nota")].onValidate, QStringLiteral("Títulos"), true);
    ctl->edt_CategoriaEntrada->OnExit = [this] { saiCategoriaV1(); };
    // F3 opens a cell's list in an NF-e's rows only; a CT-e's cells open theirs by the button.
    ui::Grid* g = ctl->cxGrid1DBBandedTableView1;
    g->onKeyDown = [this, anterior = g->onKeyDown](int& key, Qt::KeyboardModifiers m) {
        if (key == Qt::Key_F3 && EspecieDocumento() != QStringLiteral("NFe")) {
            key = 0;
            return;
        }
        if (anterior)
            anterior(key, m);
    };
}

void TF_Nota_Entrada_DE_PARA_Produtos::saiCategoriaV1()
{
    try {
        edt_CategoriaEntradaExit();
    } catch (const db::Error& e) {
        if (Unseen() || e.message() != QStringLiteral("Categoria de entrada não cadastrada"))
            throw;
        ui::dialogs().information(e.message(), QStringLiteral(".:: Informação ::."));
        db::abort();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos::DefineCategoria(const QString& categoria)
{
    ctl->edt_CategoriaEntrada->setText(categoria);
    saiCategoriaV1();
}

TF_Nota_Entrada_DE_PARA_Produtos::~TF_Nota_Entrada_DE_PARA_Produtos() { runDestroy(); }

bool TF_Nota_Entrada_DE_PARA_Produtos::LeLayout(const QString& especie, const QString& versao)
{
    if (especie.toUpper() == QStringLiteral("NFE"))
        return versao == QStringLiteral("2.00") || versao == QStringLiteral("2.0");
    return versao == QStringLiteral("1.04");
}

QString TF_Nota_Entrada_DE_PARA_Produtos::MensagemLayout()
{
    return QStringLiteral("O documento não é uma NF-e 2.00 nem um CT-e 1.04.");
}

void TF_Nota_Entrada_DE_PARA_Produtos::SetChaveNFe(const QString& valor) { d->chaveDigitada = valor; }

QString TF_Nota_Entrada_DE_PARA_Produtos::ChaveNFe() const { return d->chaveDigitada; }
QString TF_Nota_Entrada_DE_PARA_Produtos::CNPJEmitenteCTe() const { return d->CNPJEmitenteCTe; }
QString TF_Nota_Entrada_DE_PARA_Produtos::CNPJTipoCTe() const { return d->CNPJTipoCTe; }

bool TF_Nota_Entrada_DE_PARA_Produtos::ItensAplicacaoDireta() const { return d->aplicacaoDireta; }

void TF_Nota_Entrada_DE_PARA_Produtos::CarregaXML(const QByteArray& utf8)
{
    d->nfe = nullptr;
    d->cte = nullptr;
    NucleoDePara::CarregaXML(utf8);
}

void TF_Nota_Entrada_DE_PARA_Produtos::ExecutaWS(const QString& sEspecie)
{
    XMLDocument1() = std::make_unique<fiscal::TXMLDocument>(XMLRecebido().toStdString());
    XMLDocument1()->SetActive(true);   // a text that does not parse: the reader's error
    const bool cte = sEspecie.toUpper() != QStringLiteral("NFE");
    // The root of the layout, in its namespace and version, or the window does not read it.
    try {
        if (cte)
            d->cte = procCTe_v104::GetcteProc(*XMLDocument1());
        else
            d->nfe = procNFe_v200::GetnfeProc(*XMLDocument1());
    } catch (const fiscal::XmlError&) {
        throw db::Error(MensagemLayout());
    }
    const QString versao = textoV1(cte ? d->cte->Get_versao() : d->nfe->Get_versao());
    if (!LeLayout(sEspecie, versao)) {
        d->cte = nullptr;
        d->nfe = nullptr;
        throw db::Error(MensagemLayout());
    }
    nEspecie = cte ? QStringLiteral("CTE") : QStringLiteral("NFE");
    if (cte) {
        auto* inf = d->cte->Get_CTe()->Get_infCte();
        setCNPJDestinatario(textoV1(inf->Get_dest()->Get_CNPJ()));
        if (CNPJDestinatario().isEmpty())
            setCNPJDestinatario(textoV1(inf->Get_dest()->Get_CPF()));
        setFCNPJEmitente(textoV1(inf->Get_emit()->Get_CNPJ()));
        d->CNPJEmitenteCTe = retornaCNPJTomador();
    } else {
        auto* inf = d->nfe->Get_NFe()->Get_infNFe();
        setCNPJDestinatario(textoV1(inf->Get_dest()->Get_CNPJ()));
        if (CNPJDestinatario().isEmpty())
            setCNPJDestinatario(textoV1(inf->Get_dest()->Get_CPF()));
        setFCNPJEmitente(textoV1(inf->Get_emit()->Get_CNPJ()));
        if (FCNPJEmitente().isEmpty())
            setFCNPJEmitente(textoV1(inf->Get_emit()->Get_CPF()));
    }
    // The window works with the key the document carries, never with a typed one.
    nChaveAcesso = SomenteNumeros(ChaveDoDocumento());
}

QString TF_Nota_Entrada_DE_PARA_Produtos::retornaCNPJTomador()
{
    if (!d->cte)
        return {};
    auto* inf = d->cte->Get_CTe()->Get_infCte();
    auto* ide = inf->Get_ide();
    // Later layouts name the taker group toma3: its code becomes this layout's toma03/toma.
    if (fiscal::TXMLNode* toma3 = ide->ChildNodes().FindNode("toma3")) {
        fiscal::TXMLNode* toma = toma3->ChildNodes().FindNode("toma");
        const std::string codigo = toma ? toma->Text() : std::string();
        if (!codigo.empty())
            ide->Get_toma03()->Set_toma(codigo);
    }
    QString toma = textoV1(ide->Get_toma03()->Get_toma());
    // A taker of the fourth kind comes in its own group (toma4), which carries the code.
    if (toma.isEmpty() && ide->ChildNodes().FindNode("toma4"))
        toma = textoV1(ide->Get_toma4()->Get_toma());
    if (toma == QStringLiteral("1")) {
        d->CNPJTipoCTe = QStringLiteral("Expedidor");
        return textoV1(inf->Get_exped()->Get_CNPJ());
    }
    if (toma == QStringLiteral("2")) {
        d->CNPJTipoCTe = QStringLiteral("Recebedor");
        return textoV1(inf->Get_receb()->Get_CNPJ());
    }
    if (toma == QStringLiteral("3")) {
        d->CNPJTipoCTe = QStringLiteral("Destinatario");
        return textoV1(inf->Get_dest()->Get_CNPJ());
    }
    if (toma == QStringLiteral("4")) {
        d->CNPJTipoCTe = QStringLiteral("Tomador");
        return textoV1(ide->Get_toma4()->Get_CNPJ());
    }
    d->CNPJTipoCTe = QStringLiteral("Remetente");   // "0" and anything else
    return textoV1(inf->Get_rem()->Get_CNPJ());
}

// An NF-e keeps the titles of its load; a window whose document kind is not known yet has
// none to rebuild.
bool TF_Nota_Entrada_DE_PARA_Produtos::reconstroiTitulos() const
{
    return EspecieDocumento() == QStringLiteral("CTe");
}

QString TF_Nota_Entrada_DE_PARA_Produtos::ChaveDoDocumento() const
{
    if (d->cte)
        return textoV1(d->cte->Get_CTe()->Get_infCte()->Get_Id());
    if (d->nfe)
        return textoV1(d->nfe->Get_NFe()->Get_infNFe()->Get_Id());
    return {};
}

fiscal::TXMLNode* TF_Nota_Entrada_DE_PARA_Produtos::cobrancaCTe() const
{
    if (!d->cte)
        return nullptr;
    fiscal::TXMLNode* norm = d->cte->Get_CTe()->Get_infCte()->ChildNodes().FindNode("infCTeNorm");
    return norm ? norm->ChildNodes().FindNode("cobr") : nullptr;
}

bool TF_Nota_Entrada_DE_PARA_Produtos::notaDeServico() const
{
    // A CT-e is a service: its value is VALOR_SERVICO, TOTAL_PRODUTOS 0.
    return EspecieDocumento() == QStringLiteral("CTe");
}

void TF_Nota_Entrada_DE_PARA_Produtos::HabilitaDesabilitaImpostoEntradaAutomatico()
{
    setVImpostoEntradaAutomatico(false);
    ctl->btnVisualizaRegrasImpostos->setVisible(false);
    HabilitaDesabilitaColunasImpostoAuto();
}

void TF_Nota_Entrada_DE_PARA_Produtos::defineRegraCfop()
{
    setExisteRegraNFE(false);
    setExisteRegraCTE(false);
}

void TF_Nota_Entrada_DE_PARA_Produtos::CarregaDadosNotaFiscal()
{
    setContadorTitulos(1);
    ctl->edt_CategoriaEntrada->clear();
    setOld_Categoria(0);
    EspecieDocumento() = nEspecie == QStringLiteral("NFE") ? QStringLiteral("NFe") : QStringLiteral("CTe");
    const bool cte = EspecieDocumento() == QStringLiteral("CTe");
    if (!d->nfe && !d->cte)
        throw db::Error(QStringLiteral("O documento XML não foi carregado na janela de importação."));
    if (cte != (d->cte != nullptr))
        throw db::Error(QStringLiteral("O documento carregado não é do tipo %1.").arg(cte ? QStringLiteral("CT-e") : QStringLiteral("NF-e")));
    // The items take the height left (stretch); their minimum keeps the maximised window
    // inside a 768-pixel screen (with 347 the window needed 742 and opened off the screen).
    ctl->pgcItens->setMinimumHeight(cte ? 135 : 262);
    ctl->pTituloPagar->setVisible(cte);
    ctl->pgcItens->setActivePage(ctl->tabItensNota);

    q_CategoriaEntrada().close();
    for (db::MemTable* t : {&RxMemoryData(), &RxMDistribuicaoCusto(), &RxMemoryOrdemCompra()}) {
        t->close();
        t->open();
    }
    Q_ParametrosMateriais().close();
    Q_ParametrosMateriais().setSql(QStringLiteral(
        "SELECT CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_ParametrosMateriais().paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(CodigoEmpresa);
    Q_ParametrosMateriais().open();

    if (cte) {
        auto* inf = d->cte->Get_CTe()->Get_infCte();
        const QString id = textoV1(inf->Get_Id());
        setChaveAcessoNFe(id.size() == 47 ? id.mid(3, 44) : id);
        auto* ide = inf->Get_ide();
        setDataEmissao(dataDoDocumento(textoV1(ide->Get_dhEmi())));
        setNumeroNota(textoV1(ide->Get_nCT()));
        setSerie(textoV1(ide->Get_serie()));
        setEspecie(QStringLiteral("57"));
        setDespesasAcessorias(QStringLiteral("0"));
        setValorTotal(textoV1(inf->Get_vPrest()->Get_vTPrest()));
        setValorServico(ValorTotal());
        setSubstituicaoICMS(QStringLiteral("0"));
        setValorFrete(QStringLiteral("0"));
        setValorIPINota(QStringLiteral("0"));
        setTotalProdutos(QStringLiteral("0"));
        setDescontos(QStringLiteral("0"));
        setModalidadeFrete(QString());
        setEspVol(QStringLiteral("0"));
        setPesoLiquido(QStringLiteral("0"));
        setPesoBruto(QStringLiteral("0"));
        setPlacaTransporte(QString());
        setUFTransportadora(QString());
    } else {
        auto* inf = d->nfe->Get_NFe()->Get_infNFe();
        setChaveAcessoNFe(textoV1(inf->Get_Id()));
        auto* ide = inf->Get_ide();
        // A genuine 2.00 document carries the date alone (dEmi); dhEmi when one has it.
        const QString emissao = textoV1(ide->Get_dEmi());
        setDataEmissao(dataDoDocumento(emissao.isEmpty() ? textoV1(ide->Get_dhEmi()) : emissao));
        setNumeroNota(textoV1(ide->Get_nNF()));
        setSerie(textoV1(ide->Get_serie()));
        setEspecie(textoV1(ide->Get_mod()));
        auto* tot = inf->Get_total()->Get_ICMSTot();
        // The services of a conjugated invoice (ISSQN), part of its vNF.
        setValorServico(textoV1(inf->Get_total()->Get_ISSQNtot()->Get_vServ()));
        const xml_import::PartesDoTotal partes = xml_import::partesDoTotalNFe(tot, valorServico());
        setDespesasAcessorias(partes.despesas);
        setValorTotal(textoV1(tot->Get_vNF()));
        setDescontos(partes.descontos);
        setTotalProdutos(textoV1(tot->Get_vProd()));
        setValorIPINota(textoV1(tot->Get_vIPI()));
        setValorFrete(textoV1(tot->Get_vFrete()));
        setSubstituicaoICMS(partes.st);
        auto* transp = inf->Get_transp();
        setModalidadeFrete(textoV1(transp->Get_modFrete()));
        // Every volume weighs: the weights add up; the kind is the last volume's, also when
        // that one names none.
        auto* vol = transp->Get_vol();
        std::vector<QString> brutos, liquidos;
        setEspVol(QString());
        for (int i = 0; i < vol->Count(); ++i) {
            brutos.push_back(textoV1(vol->Get_Item(i)->Get_pesoB()));
            liquidos.push_back(textoV1(vol->Get_Item(i)->Get_pesoL()));
            setEspVol(textoV1(vol->Get_Item(i)->Get_esp()));
        }
        setPesoBruto(somaPesos(brutos, "pesoB"));
        setPesoLiquido(somaPesos(liquidos, "pesoL"));
        setPlacaTransporte(textoV1(transp->Get_veicTransp()->Get_placa()));
        setUFTransportadora(textoV1(transp->Get_transporta()->Get_UF()));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ctl->Label2, ctl->Memo_OrdemCompra, ctl->B_OrdemCompra, ctl->btnPreview, ctl->B_LimpaOC})
        w->setVisible(!cte);
    ctl->tabItensCompra->setTabVisible(!cte);
    ctl->grpDocReferenciados->setVisible(cte);
    setNNF(NumeroNota());

    // An issuer without entity is told and stops the show; a failure of the lookup itself
    // goes on to the error dialog.
    if (!localizaEmitente()) {
        const QString aviso = QStringLiteral("Entidade não cadastrada");
        if (Unseen())
            throw db::Error(aviso);
        ui::dialogs().information(aviso, QStringLiteral("Importação XML"));
        db::abort();
    }
    if (DataEmissao() != QStringLiteral("//")) {
        ctl->edt_DataEmi->setDate(dataValida(DataEmissao(), cte ? "ide / dhEmi" : "ide / dEmi"));
        ctl->edt_DataEmi->setEnabled(false);
    } else {
        ctl->edt_DataEmi->setEnabled(true);
    }
    ctl->L_Documento->setText(NumeroNota());
    ctl->L_Valor->setText(ValorTotal());

    for (db::MemTable* t : {&RxMTitulos(), &RxMemoryDocRelacionados()}) {
        t->close();
        t->open();
    }
    ctl->sbInserirTitulo->setEnabled(true);
    ctl->sbExcluirTitulo->setEnabled(true);
    if (cte) {
        // The CT-e's bills, or the carrier's plan, by the same rule the category's exit uses,
        // for the category the window last took (none on its first show).
        geraTitulosAutomaticos(SeqCategoriaEntrada(), true);
        // The sender's documents: its paper invoices (or those of infCTeNorm when the sender
        // lists none) and its NF-e.
        auto* inf = d->cte->Get_CTe()->Get_infCte();
        fiscal::TXMLNode* rem = inf->ChildNodes().FindNode("rem");
        fiscal::TXMLNode* paiNF = rem && rem->ChildNodes().FindNode("infNF") ? rem : inf->ChildNodes().FindNode("infCTeNorm");
        carregaDocumentosReferenciados(paiNF, rem);
    } else {
        carregaTitulosNFe(d->nfe->Get_NFe()->Get_infNFe()->ChildNodes().FindNode("cobr"));
    }

    RxMemoryData().setIndexFieldNames(QStringLiteral("ProdutoPara"));
    setConfere(true);
    AtualizaDicaPreenchimento();
    HabilitaDesabilitaColunasImpostoAuto();
    if (ui::canFocus(ctl->edt_DataEmi))
        ui::focusControl(ctl->edt_DataEmi);
    else if (ui::canFocus(ctl->edt_Data))
        ui::focusControl(ctl->edt_Data);
}
