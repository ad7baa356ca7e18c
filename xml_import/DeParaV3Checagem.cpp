// Editing the item grid of the third mapping window: the search buttons and F3 of the
// "Para" columns, the checks of the company's codes, the ICMS base reduction, the unit
// conversion factor, the remittance invoice and the CFOP rule of the operation.
#include "xml_import/NucleoDePara.h"
#include "xml_import/NucleoDeParaControles.h"
#include "xml_import/MateriaisDaPassagem.h"
#include "xml_import/RespostasDaPassagem.h"

#include "incoming_invoice/ModosImportacao.h"
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"


using namespace platform;

namespace {

QString campo(db::Dataset& t, const char* nome) { return t[QString::fromLatin1(nome)].asString(); }

// Puts the current row in edit unless it is being edited already.
void editaLinha(db::Dataset& t)
{
    if (!t.isEditing())
        t.edit();
}

// Whether a check's select finds a row: once per distinct set of values while a mapping pass
// runs (the pass writes none of the tables the checks read), every time a user edits a row.
bool checagemEncontra(const QString& sql, const std::vector<QVariant>& valores)
{
    return xml_import::primeiraLinha(xml_import::respostasDaPassagem(), sql, valores).has_value();
}

} // namespace

void NucleoDePara::ligaChecagens()
{
    auto liga = [this](const char* nome, void (NucleoDePara::*f)(db::Field&)) {
        m_RxMemoryData[QString::fromLatin1(nome)].onValidate = [this, f](db::Field& c) { (this->*f)(c); };
    };
    liga("CfopPara", &NucleoDePara::RxMemoryDataCfopParaValidate);
    liga("IcmsPara", &NucleoDePara::RxMemoryDataIcmsParaValidate);
    liga("IpiPara", &NucleoDePara::RxMemoryDataIpiParaValidate);
    liga("CofinsPara", &NucleoDePara::RxMemoryDataCofinsParaValidate);
    liga("PisPara", &NucleoDePara::RxMemoryDataPisParaValidate);
    liga("NotaRemessa", &NucleoDePara::RxMemoryDataNotaRemessaValidate);
    m_RxMemoryData[QStringLiteral("IpiPara")].onChange = [this](db::Field&) { RxMemoryDataIpiParaChange(); };
    m_RxMemoryData[QStringLiteral("FatorConversao")].onChange = [this](db::Field&) { RxMemoryDataFatorConversaoChange(); };

    ui::Grid* g = ctl->cxGrid1DBBandedTableView1;
    auto botao = [g](const char* campo, std::function<void()> f) {
        g->column(QString::fromLatin1(campo))->onButtonClick = [f](ui::GridColumn&) { f(); };
    };
    botao("ProdutoPara", [this] { cxGrid1DBBandedTableView1Column2PropertiesButtonClick(); });
    botao("CfopPara", [this] { botaoCodigoPara(1, "CfopPara"); });
    botao("IcmsPara", [this] { botaoCodigoPara(2, "IcmsPara"); });
    botao("IpiPara", [this] { botaoCodigoPara(3, "IpiPara"); });
    botao("CofinsPara", [this] { botaoCodigoPara(4, "CofinsPara"); });
    botao("PisPara", [this] { botaoCodigoPara(4, "PisPara"); });
    botao("NotaRemessa", [this] { cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick(); });
    botao("CodigoAlmoxarifado", [this] { cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(); });
    botao("UnidadeMaterial", [this] { cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(); });
    g->column(QStringLiteral("ReducaoIcms"))->onValidate = [this](ui::GridColumn&, QVariant& v) {
        cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(v);
    };
    g->column(QStringLiteral("ProdutoPara"))->onValidate = [this](ui::GridColumn&, QVariant& v) {
        cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(v);
    };
    g->onKeyDown = [this](int& key, Qt::KeyboardModifiers) { cxGrid1DBBandedTableView1EditKeyDown(key); };
}

void NucleoDePara::cxGrid1DBBandedTableView1EditKeyDown(int& key)
{
    // F3 clicks the button of a column that has one (the grid's own rule), as the button
    // would: the tax codes' buttons do nothing while the entry-tax rules give the codes.
    if (key != Qt::Key_F3)
        return;
    const ui::GridColumn* c = ctl->cxGrid1DBBandedTableView1->focusedColumn();
    static const QStringList codigosImposto{QStringLiteral("CfopPara"), QStringLiteral("IcmsPara"), QStringLiteral("IpiPara"),
                                            QStringLiteral("CofinsPara"), QStringLiteral("PisPara")};
    if (c && codigosImposto.contains(c->fieldName) && m_vImpostoEntradaAutomatico)
        key = 0;
}

void NucleoDePara::cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick()
{
    // The units registered for the row's material; the chosen one records the item and,
    // where the factor is that of the unit the row records, brings its conversion factor.
    const QString unidade = retornaPesquisa(7);
    if (unidade.isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("UnidadeMaterial")].setAsString(unidade);
    const QString material = m_RxMemoryData[QStringLiteral("ProdutoPara")].asString();
    if (!material.isEmpty() && Geracao.fatorDaUnidadeEscolhida)
        AtualizaFatorConversao(material, unidade);
    if (m_RxMemoryData.isEditing())
        m_RxMemoryData.post();
}

void NucleoDePara::botaoCodigoPara(int tipo, const char* coluna)
{
    if (m_vImpostoEntradaAutomatico)
        return;
    const QString codigo = retornaPesquisa(tipo);
    if (codigo.isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QString::fromLatin1(coluna)].setAsString(codigo);
    m_RxMemoryData.post();
}

void NucleoDePara::cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick()
{
    const QString codigo = retornaPesquisa(10);
    if (codigo.isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("NotaRemessa")].setAsString(codigo);
    m_RxMemoryData.post();
}

void NucleoDePara::cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick()
{
    const QString codigo = retornaPesquisa(5);
    if (codigo.isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("CodigoAlmoxarifado")].setAsString(codigo);
}

void NucleoDePara::cxGrid1DBBandedTableView1Column2PropertiesButtonClick()
{
    const QString codigo = retornaPesquisa(0);
    if (codigo.isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("ProdutoPara")].setAsString(codigo);
    // Without its own rule the material step's answer stands: the direct application it took
    // from the listed orders' items and requests.
    if (!Geracao.aplicacaoDiretaNoBotaoMaterial)
        return;
    {
        db::Query q(QStringLiteral("SELECT APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :MATERIAL"));
        q.paramByName(QStringLiteral("MATERIAL")).setAsString(codigo);
        q.open();
        editaLinha(m_RxMemoryData);
        m_RxMemoryData[QStringLiteral("AplicacaoDireta")].setValue(q.isEmpty() ? QVariant() : q.field(0).value());
    }
    if (m_RxMemoryData[QStringLiteral("AplicacaoDireta")].asInteger() == 0 && !m_RxMemoryOrdemCompra.isEmpty()
        && materialEmOrdemDireta(codigo)) {
        editaLinha(m_RxMemoryData);
        m_RxMemoryData[QStringLiteral("AplicacaoDireta")].setAsInteger(1);
    }
    const bool direta = m_RxMemoryData[QStringLiteral("AplicacaoDireta")].asInteger() == 1;
    if (Geracao.rateioDoMemoNoBotaoMaterial) {
        // The typed orders stand for the items' when none are listed; the box then shows
        // the rows of the item's material, codes compared as whole numbers.
        if (direta) {
            listaOrdensDoMemo();
            geraRateioOrdemCompraMaterial(codigo.toDouble());
        }
        RxMemoryDataAfterScroll();
        return;
    }
    if (direta && !m_RxMemoryOrdemCompra.isEmpty())
        carregaDistribuicaoOrdem(codigo.toDouble());
    if (direta) {
        m_RxMDistribuicaoCusto.setFilter([codigo](db::Dataset& d) {
            return d[QStringLiteral("ProdutoPara")].asString() == codigo;
        });
        m_RxMDistribuicaoCusto.setFiltered(true);
    }
    ctl->GBDistribuicao->setVisible(direta);
}

bool NucleoDePara::materialEmOrdemDireta(const QString& material)
{
    // The typed orders travel through this window's own key of the key table.
    const int chave = chaveClausula(0);
    LimpaClausulaIn(chave);
    for (const QString& linha : ctl->Memo_OrdemCompra->toPlainText().split(u'\n'))
        if (!linha.trimmed().isEmpty())
            InsereClausulaIn(chave, linha.trimmed());
    db::Query q(QStringLiteral(
        "SELECT 1 FROM KORVA_MAT.ORDEM_COMPRA O"
        " JOIN KORVA_MAT.SOLICITACAO_COMPRA S ON S.NUMERO_PROCESSO = O.NUMERO_PROCESSO AND S.ANO_PROCESSO = O.ANO_PROCESSO"
        " WHERE S.TIPO = 2 AND S.CODIGO_MATERIAL = :MATERIAL AND O.CODIGO_FORNECEDOR = :FORNECEDOR"
        " AND O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN"
        " (SELECT CARACTER FROM KORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)"));
    q.paramByName(QStringLiteral("MATERIAL")).setAsString(material);
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(m_codFornec);
    q.paramByName(QStringLiteral("CHAVE")).setAsInteger(chave);
    q.open();
    return !q.isEmpty();
}

void NucleoDePara::cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const QVariant& valor)
{
    // A material typed in the grid: every item's material data read again first (nothing
    // when the current item has none yet); the typed code then runs its own row's step.
    if (!valor.toString().trimmed().isEmpty() && !materialSoDaLinhaAtual())
        atualizaDadosMateriais();
}

void NucleoDePara::cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(QVariant& valor)
{
    if (db::isNull(valor) || valor.toString().isEmpty())
        return;
    const QString icms = campo(m_RxMemoryData, "IcmsPara");
    QString recusa;
    if (icms.isEmpty())
        recusa = QStringLiteral("Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!");
    else if (icms != QStringLiteral("020") && icms != QStringLiteral("070"))
        recusa = QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!");
    if (recusa.isEmpty())
        return;
    if (Unseen())
        throw db::Error(recusa);
    ui::dialogs().error(recusa);
    valor = QVariant();
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("ReducaoIcms")].clear();
    db::abort();
}

void NucleoDePara::RxMemoryDataNewRecord()
{
    for (const char* n : {"AliquotaIPI", "AliquotaPis", "AliquotaCofins", "AliquotaIcms", "AliquotaIcmsST"})
        m_RxMemoryData[QString::fromLatin1(n)].setAsFloat(0);
}

void NucleoDePara::RxMemoryDataFatorConversaoChange()
{
    db::Field& fator = m_RxMemoryData[QStringLiteral("FatorConversao")];
    if (fator.asString().isEmpty())
        return;
    editaLinha(m_RxMemoryData);
    const double qtde = m_RxMemoryData[QStringLiteral("ProdutoQtde")].asFloat();
    m_RxMemoryData[QStringLiteral("QuantidadeCompra")].setAsFloat(qtde);
    m_RxMemoryData[QStringLiteral("QuantidadeConvertida")].setAsFloat(text::roundHalfEven(qtde * fator.asFloat(), 3));
    // The row is posted by whoever is editing it: posting here would end an edit the
    // caller is still writing (the material change step writes further columns). Where the
    // factor stores the row (as the material step then stores its own), a caller that
    // writes further columns puts the row back into editing.
    if (Geracao.fatorGravaLinha)
        m_RxMemoryData.post();
}

void NucleoDePara::AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE)
{
    // Read once per material and unit in a mapping pass (the material step asks twice).
    const auto fator = xml_import::primeiraLinha(
        xml_import::respostasDaPassagem(),
        xml_import::sqlFatorConversao(),
        {CodigoMaterial, Geracao.unidadeMaiuscula ? UnidadeDANFE.toUpper() : UnidadeDANFE});
    if (!fator)
        return;
    const bool emEdicao = m_RxMemoryData.isEditing();
    editaLinha(m_RxMemoryData);
    m_RxMemoryData[QStringLiteral("FatorConversao")].setValue(fator->value(QStringLiteral("FATOR_CONVERSAO")));
    if (!emEdicao)
        m_RxMemoryData.post();
}

void NucleoDePara::RxMemoryDataCfopParaValidate(db::Field& f)
{
    // CGC is kept formatted: compared by its digits.
    const auto fornecedor = xml_import::primeiraLinha(
        xml_import::respostasDaPassagem(),
        QStringLiteral("SELECT CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR"
                       " WHERE KORVA.SO_NUMERO(CGC) = KORVA.SO_NUMERO(:1) ORDER BY CODIGO_FORNECEDOR"),
        {m_FCNPJEmitente});
    const double codigoFornecedor = fornecedor ? fornecedor->first().toDouble() : 0;
    if (!m_Confere)
        return;
    const QString cfop = f.asString();
    defineRegraCfop();
    bool existe = false;
    if (m_ExisteRegraNFE) {
        // The rule's list names its code column "Código".
        existe = checagemEncontra(QStringLiteral("SELECT R.\"Código\" FROM (") + m_SQLRegraCFOPNFE
                                      + QStringLiteral(") R WHERE R.\"Código\" = :1"),
                                  {cfop});
    } else {
        existe = checagemEncontra(
            QStringLiteral("SELECT N.CODIGO_NATUREZA_OPERACAO FROM KORVA_MAT.NATUREZA_OPERACAO N"
                           " WHERE N.OPERACAO = 'E' AND N.CODIGO_NATUREZA_OPERACAO = :1"
                           " AND N.TIPO_NATUREZA = CASE WHEN (SELECT MAX(F.UF) FROM KORVA_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = :2)"
                           " = (SELECT MAX(E.UF) FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :3) THEN 'DE' ELSE 'FE' END"),
            {cfop, codigoFornecedor, double(CodigoEmpresa)});
    }
    if (!existe && !cfop.isEmpty()) {
        verificaRegraCfop();
        recusaAviso(Aviso::Cfop, QStringLiteral("CFOP Inválido, ou não cadastrado!"));
    }
}

void NucleoDePara::verificaRegraCfop()
{
    // First digits of the numbers the codes hold: zeros in front do not count.
    auto primeiro = [](const QString& codigo, const char* membro) {
        if (codigo.trimmed().isEmpty())
            return QChar();
        bool ok = false;
        const qlonglong n = codigo.trimmed().toLongLong(&ok);
        if (!ok)
            throw db::Error(QStringLiteral("'%1' não é um valor inteiro válido (%2)").arg(codigo, QString::fromLatin1(membro)));
        const QString t = QString::number(n);
        return t.isEmpty() ? QChar() : t.at(0);
    };
    const QString para = campo(m_RxMemoryData, "CfopPara");
    const QChar dPara = primeiro(para, "CfopPara");
    QChar exigido;
    QString onde;
    if (EspecieDocumento() == QStringLiteral("CTe") && Geracao.regraCfopSoNFe) {
        const bool dentro = m_UF == m_UfDestinatario;
        exigido = dentro ? u'1' : u'2';
        onde = dentro ? QStringLiteral("Dentro do Estado") : QStringLiteral("Fora do Estado");
    } else {
        const QChar dDe = primeiro(campo(m_RxMemoryData, "CfopDe"), "CfopDe");
        if (dDe == u'5') {
            exigido = u'1';
            onde = QStringLiteral("Dentro do Estado");
        } else if (dDe == u'6') {
            exigido = u'2';
            onde = QStringLiteral("Fora do Estado");
        } else if (dDe == u'7') {
            exigido = u'3';
            onde = QStringLiteral("em Exportação");
        } else {
            return;
        }
    }
    if (dPara != exigido)
        recusaAviso(Aviso::RegraCfop, m_nNF + QStringLiteral(" - O CFOP informado ") + para
                        + QStringLiteral(" está inválido para esta operação! Somente é permitido gravar CFOP de Entrada para "
                                         "utilização ")
                        + onde + QStringLiteral("! Por favor, verifique!"));
}

void NucleoDePara::RxMemoryDataIcmsParaValidate(db::Field& f)
{
    if (!m_Confere || f.asString().isEmpty())
        return;
    if (!checagemEncontra(QStringLiteral("SELECT 1 FROM KORVA_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :1"),
                          {f.asString()}))
        recusaAviso(Aviso::Icms, QStringLiteral("ICMS inválido."));
}

namespace {

// The entry IPI situation's tax type; empty when the code is not registered.
QVariant tipoTributacaoIpi(const QString& codigo)
{
    const auto l = xml_import::primeiraLinha(xml_import::respostasDaPassagem(),
                                             QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVA_FIS.SITUACAO_TRIBUTARIA_IPI"
                                                            " WHERE CODIGO_SITUACAO_IPI = :1 AND OPERACAO = 'E'"),
                                             {codigo});
    if (!l)
        return QVariant();
    return QVariant(db::valueToString(l->first()));
}

} // namespace

void NucleoDePara::RxMemoryDataIpiParaValidate(db::Field& f)
{
    if (!m_Confere || f.asString().isEmpty())
        return;
    if (!tipoTributacaoIpi(f.asString()).isValid())
        recusaAviso(Aviso::Ipi, QStringLiteral("IPI inválido."));
}

void NucleoDePara::RxMemoryDataIpiParaChange()
{
    if (!m_Confere)
        return;
    const QString codigo = campo(m_RxMemoryData, "IpiPara");
    const QVariant tipo = tipoTributacaoIpi(codigo);
    if (!tipo.isValid() && !codigo.isEmpty())
        recusaAviso(Aviso::Ipi, QStringLiteral("IPI inválido."));
    if (!Geracao.aliquotasEditaveis)
        return;
    ui::GridColumn* aliquota = ctl->cxGrid1DBBandedTableView1->column(QStringLiteral("AliquotaIPI"));
    bool somenteLeitura = true;
    if (EspecieDocumento() == QStringLiteral("CTe")) {
        somenteLeitura = tipo.toString() != QStringLiteral("1");
        if (somenteLeitura)
            m_RxMemoryData[QStringLiteral("AliquotaIPI")].setAsFloat(0);
    }
    if (aliquota->readOnly != somenteLeitura) {
        aliquota->readOnly = somenteLeitura;
        ctl->cxGrid1DBBandedTableView1->columnsChanged();
    }
}

// The COFINS code gives the COFINS rate; the PIS rate follows the item's own PIS code
// (PisPara), so an item whose COFINS is not taxed keeps the rate of its taxed PIS.
void NucleoDePara::RxMemoryDataCofinsParaValidate(db::Field& f)
{
    checaCodigoPisCofins(f, false);
}

void NucleoDePara::RxMemoryDataPisParaValidate(db::Field& f)
{
    checaCodigoPisCofins(f, true);
}

void NucleoDePara::checaCodigoPisCofins(db::Field& f, bool pis)
{
    if (!m_Confere)
        return;
    // Read once per code in a mapping pass (PIS and COFINS usually share it).
    const auto q = xml_import::primeiraLinha(
        xml_import::respostasDaPassagem(),
        QStringLiteral(
            "SELECT NVL(NVL(ALIQ_PIS_NAO_CUMULATIVO, ALIQ_PIS_CUMULATIVO), CASE WHEN CODIGO_TIPO_TRIBUTACAO = 1 THEN NULL ELSE 0 END) ALIQ_PIS,"
            " NVL(NVL(ALIQ_COFINS_NAO_CUMULATIVO, ALIQ_COFINS_CUMULATIVO), CASE WHEN CODIGO_TIPO_TRIBUTACAO = 1 THEN NULL ELSE 0 END) ALIQ_COFINS"
            " FROM KORVA_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE CODIGO_SITUACAO_PIS_COFINS = :1 AND OPERACAO = 'E'"),
        {f.asString()});
    if (!q) {
        if (!f.asString().isEmpty())
            recusaAviso(Aviso::PisCofins, QStringLiteral("PIS/Cofins inválido."));
        return;
    }
    // The second window checks the code alone.
    if (!Geracao.aliquotaPisCofinsPadrao)
        return;
    const auto aplica = [this](const QVariant& aliquota, const char* colAliquota, const char* colBase) {
        if (db::isNull(aliquota))
            return;
        m_RxMemoryData[QString::fromLatin1(colAliquota)].setValue(aliquota);
        if (m_RxMemoryData[QString::fromLatin1(colBase)].asFloat() == 0 && aliquota.toDouble() > 0)
            m_RxMemoryData[QString::fromLatin1(colBase)].setAsFloat(m_RxMemoryData[QStringLiteral("ProdutoValorLiquido")].asFloat());
    };
    if (pis)
        aplica(q->value(QStringLiteral("ALIQ_PIS")), "AliquotaPis", "BaseCalculoPIS");
    else
        aplica(q->value(QStringLiteral("ALIQ_COFINS")), "AliquotaCofins", "BaseCalculoCofins");
}

void NucleoDePara::RxMemoryDataNotaRemessaValidate(db::Field& f)
{
    if (f.asString().isEmpty()) {
        m_RxMemoryData[QStringLiteral("SequencialNotaSaida")].clear();
        return;
    }
    db::Query q(QStringLiteral(
        "SELECT NS.SEQUENCIAL_NOTA_SAIDA FROM KORVA_MAT.NOTA_SAIDA NS"
        " JOIN KORVA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.REMESSA_ARMAZENAGEM = 1"
        " JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"
        " JOIN KORVA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = C.ID_ENTIDADE AND F.CODIGO_FORNECEDOR = :FORNECEDOR"
        " JOIN KORVA_VEN.ITEM_SAIDA_PRODUTO I ON I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA"
        " JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO AND P.CODIGO_MATERIAL = :MATERIAL"
        " WHERE NS.SITUACAO = 'I' AND NS.NOTA_SAIDA = :NOTA"));
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(codigo_fornecedor);
    q.paramByName(QStringLiteral("MATERIAL")).setAsString(campo(m_RxMemoryData, "ProdutoPara"));
    q.paramByName(QStringLiteral("NOTA")).setAsString(f.asString());
    q.open();
    if (q.isEmpty()) {
        m_RxMemoryData[QStringLiteral("SequencialNotaSaida")].clear();
        throw db::Error(QStringLiteral("Nota Remessa inválido ou não localizada."));
    }
    m_RxMemoryData[QStringLiteral("SequencialNotaSaida")].setValue(q.field(0).value());
}
