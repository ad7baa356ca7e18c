#include "invoice_items/ImportacaoItem.h"
#include "invoice_items/AlinhamentoGrade.h"

#include "invoice_items/ItensNotaEntrada.h"
#include "invoice_items/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "invoice_items/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioColumns.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

using namespace platform;

extern const char* const SqlFornecedoresAtivos;
const char* const SqlFornecedoresAtivos =
    "SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, NOME_FANTASIA FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A'"
    " ORDER BY RAZAO_SOCIAL";

namespace {


// "por conta e ordem" and "por encomenda" name an intermediary.
bool comIntermediador(int tipo) { return tipo == 2 || tipo == 3; }

} // namespace

struct ImportacaoItem::Private {
    db::Query Q_Adicao;
    db::UpdateSql Upd_Adiciao;
    db::DataSource DS_Adicao{&Q_Adicao};
    std::unique_ptr<TF_NotaEntradaDetalheItemAdicao_Novo> dialogo;
};

ImportacaoItem::ImportacaoItem(TF_Nota_Entrada_Detalhe_Item_Novo& janela) : m_janela(janela), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    db::Query& q = d->Q_Adicao;
    q.sql().add(QStringLiteral(
        "SELECT /*PRG #1757*/ A.ID_ITEM_ENTRADA_ADICAO, A.SEQUENCIAL_ITEM_ENTRADA, A.NUMERO_ADICAO, A.CODIGO_FABRICANTE,"
        " A.DESCONTO,"
        " (SELECT MAX(F.RAZAO_SOCIAL) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = A.CODIGO_FABRICANTE)"
        "   RAZAO_SOCIAL_FABRICANTE,"
        " (SELECT MIN(F.CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = A.CODIGO_FABRICANTE)"
        "   CODIGO_FORNECEDOR"
        " FROM KORVA_MAT.ITEM_ENTRADA_ADICAO A WHERE A.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"
        " ORDER BY A.ID_ITEM_ENTRADA_ADICAO"));
    q.setCachedUpdates(true);
    q.setUpdateObject(&d->Upd_Adiciao);
    d->Upd_Adiciao.insertSQL().add(QStringLiteral(
        "INSERT INTO KORVA_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO,"
        " CODIGO_FABRICANTE, DESCONTO) VALUES (:ID_ITEM_ENTRADA_ADICAO, :SEQUENCIAL_ITEM_ENTRADA, :NUMERO_ADICAO,"
        " :CODIGO_FABRICANTE, :DESCONTO)"));
    d->Upd_Adiciao.modifySQL().add(QStringLiteral(
        "UPDATE KORVA_MAT.ITEM_ENTRADA_ADICAO SET ID_ITEM_ENTRADA_ADICAO = :ID_ITEM_ENTRADA_ADICAO,"
        " SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO = :NUMERO_ADICAO,"
        " CODIGO_FABRICANTE = :CODIGO_FABRICANTE, DESCONTO = :DESCONTO"
        " WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    d->Upd_Adiciao.deleteSQL().add(
        QStringLiteral("DELETE FROM KORVA_MAT.ITEM_ENTRADA_ADICAO WHERE ID_ITEM_ENTRADA_ADICAO = :OLD_ID_ITEM_ENTRADA_ADICAO"));
    q.afterInsert = [this](db::Dataset& ds) {
        ds.fieldByName(QStringLiteral("ID_ITEM_ENTRADA_ADICAO"))
            .setAsFloat(ProximoSequencial(QStringLiteral("korva_mat.sq_item_entrada_adicao")));
        ds.fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))
            .setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    };
    q.beforePost = [this](db::Dataset& ds) {
        const auto recusa = [&](const QString& texto) {
            ui::dialogs().warning(texto);
            if (d->dialogo && d->dialogo->isVisible())
                d->dialogo->setFocus();
            throw db::Abort();
        };
        if (ds.fieldByName(QStringLiteral("NUMERO_ADICAO")).asString().trimmed().isEmpty())
            recusa(QStringLiteral("O campo número adição deve ser informado!"));
        if (ds.fieldByName(QStringLiteral("CODIGO_FABRICANTE")).isNull())
            recusa(QStringLiteral("Código do Fabricante inválido ou não informado!"));
    };

    // ---- the tab's pages
    TabSheet* aba = m_janela.component<platform::ui::TabSheet>("TS_Importacao");
    db::DataSource* ds = m_janela.Itens().DS_Item_Entrada();
    const auto edit = [&](QWidget* pai, const char* nome, const char* campo, int largura = 110) {
        auto* e = new DBEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        if (largura > 0)
            e->setFixedWidth(largura);
        return e;
    };
    const auto data = [&](QWidget* pai, const char* nome, const char* campo) {
        auto* e = new DBDateEdit(pai, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    const auto texto = [&](QWidget* pai, const char* campo) {
        auto* t = new DBText(pai);
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        return t;
    };
    const auto rotulo = [](QWidget* pai, const char* titulo) { return new Label(pai, QString(), QString::fromUtf8(titulo)); };
    const auto botao = [](QWidget* pai, const char* nome) {
        return new SpeedButton(pai, QString::fromLatin1(nome), QStringLiteral("..."));
    };
    PageControl2 = new PageControl(aba, QStringLiteral("PageControl2"));
    aba->layout()->addWidget(PageControl2);
    TabSheet3 = PageControl2->addPage(QStringLiteral("TabSheet3"), QStringLiteral("Declaração de Importação"));
    TabSheet11 = PageControl2->addPage(QStringLiteral("TabSheet11"), QStringLiteral("Valores"));
    TS_Geral = PageControl2->addPage(QStringLiteral("TS_Geral"), QStringLiteral("Intermediador"));
    TS_Adicao = PageControl2->addPage(QStringLiteral("TS_Adicao"), QStringLiteral("Adição"));

    auto* di = new QGridLayout(TabSheet3);
    m_janela.component<platform::ui::DBRadioGroup>("cxDBRadioGroup2")->setParent(TabSheet3);
    m_janela.component<platform::ui::DBRadioGroup>("cxDBRadioGroup2")->setItems({QStringLiteral("Declaração de Importação"),
                                        QStringLiteral("Declaração Simplificada de Importação")});
    di->addWidget(m_janela.component<platform::ui::DBRadioGroup>("cxDBRadioGroup2"), 0, 0, 1, 4);
    di->addWidget(rotulo(TabSheet3, "Número DI"), 1, 0);
    di->addWidget(edit(TabSheet3, "DBEditNumeroDI", "NUMERO_DI"), 1, 1);
    di->addWidget(rotulo(TabSheet3, "Ato Concessório Drawback"), 1, 2);
    di->addWidget(edit(TabSheet3, "DBEditNumeroACDraw", "NUMERO_ACDRAW"), 1, 3);
    di->addWidget(rotulo(TabSheet3, "Data Registro DI"), 2, 0);
    di->addWidget(data(TabSheet3, "DBDateEdit1", "DATA_REGISTRO_DI"), 2, 1);
    di->addWidget(rotulo(TabSheet3, "UF Desembaraço"), 3, 0);
    DBEdit66 = edit(TabSheet3, "DBEdit66", "UF_DESEMBARACO", 40);
    B_UF_Desembaracao = botao(TabSheet3, "B_UF_Desembaracao");
    auto* uf = new QHBoxLayout;
    uf->addWidget(DBEdit66);
    uf->addWidget(B_UF_Desembaracao);
    uf->addWidget(texto(TabSheet3, "UF_DESEMBARACO_DESCRICAO"));
    di->addLayout(uf, 3, 1, 1, 3);
    di->addWidget(rotulo(TabSheet3, "Local Desembaraço"), 4, 0);
    di->addWidget(edit(TabSheet3, "DBEdit67", "LOCAL_DESEMBARACO", 260), 4, 1, 1, 3);
    di->addWidget(rotulo(TabSheet3, "Data Desembaraço"), 5, 0);
    di->addWidget(data(TabSheet3, "DBDateEdit2", "DATA_DESEMBARACO"), 5, 1);
    di->addWidget(rotulo(TabSheet3, "Exportador"), 6, 0);
    DBEdtExportador = edit(TabSheet3, "DBEdtExportador", "CODIGO_FORNECEDOR_EXPORTADOR");
    B_exportador = botao(TabSheet3, "B_exportador");
    auto* ex = new QHBoxLayout;
    ex->addWidget(DBEdtExportador);
    ex->addWidget(B_exportador);
    ex->addWidget(texto(TabSheet3, "RAZAO_FORNECEDOR_EXPORTADOR"));
    di->addLayout(ex, 6, 1, 1, 3);

    auto* va = new QGridLayout(TabSheet11);
    struct Valor {
        const char* nome;
        const char* titulo;
        const char* campo;
    };
    constexpr Valor valores[] = {{"DBEditBaseImportacao", "Base Cálculo Imposto", "BASE_CALCULO_IMPORTACAO"},
                                 {"DBEditDespesasAduaneiras", "Despesas Aduaneiras", "DESPESAS_ADUANEIRAS"},
                                 {"DBEditImpostoImportacao", "Valor Imposto Importação", "VALOR_IMPOSTO_IMPORTACAO"},
                                 {"DBEdit61", "Valor IOF", "IOF"}};
    int linha = 0;
    for (const Valor& v : valores) {
        va->addWidget(rotulo(TabSheet11, v.titulo), linha, 0);
        va->addWidget(edit(TabSheet11, v.nome, v.campo), linha++, 1);
    }

    auto* ge = new QGridLayout(TS_Geral);
    m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setParent(TS_Geral);
    m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItems({QStringLiteral("Importação por conta própria"),
                                            QStringLiteral("Importação por conta e ordem"),
                                            QStringLiteral("Importação por encomenda")});
    ge->addWidget(m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador"), 0, 0, 1, 4);
    lbIntermediador = rotulo(TS_Geral, "Intermediador");
    DBIntermediador = edit(TS_Geral, "DBIntermediador", "IMPORT_ID_ENTIDADE_INTER");
    b_Intermediador = botao(TS_Geral, "b_Intermediador");
    DBTextIntermediador = texto(TS_Geral, "NOME_INTERMEDIADOR");
    ge->addWidget(lbIntermediador, 1, 0);
    ge->addWidget(DBIntermediador, 1, 1);
    ge->addWidget(b_Intermediador, 1, 2);
    ge->addWidget(DBTextIntermediador, 1, 3);
    rgViaTransporteIntermediador =
        new DBRadioGroup(TS_Geral, QStringLiteral("rgViaTransporteIntermediador"), QStringLiteral("Via Transporte"));
    rgViaTransporteIntermediador->setItems(
        {QStringLiteral("Marítima"), QStringLiteral("Fluvial"), QStringLiteral("Lacustre"), QStringLiteral("Aérea"),
         QStringLiteral("Postar"), QStringLiteral("Ferroviária"), QStringLiteral("Rodoviária"),
         QStringLiteral("Conduto / Rede Transmissão"), QStringLiteral("Meios Próprios"), QStringLiteral("Entrada / Saída Ficta"),
         QStringLiteral("Courier"), QStringLiteral("Em mãos"), QStringLiteral("Por reboque")});
    QStringList vias;
    for (int n = 1; n <= 13; ++n)
        vias << QString::number(n);
    rgViaTransporteIntermediador->setValues(vias);
    arrangeRadioColumns(*rgViaTransporteIntermediador, 2);
    rgViaTransporteIntermediador->setDataSource(ds);
    rgViaTransporteIntermediador->setDataField(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO"));
    ge->addWidget(rgViaTransporteIntermediador, 2, 0, 1, 4);
    lbValorAdicionalRenovacao = rotulo(TS_Geral, "Valor Adicional Renovação M. Mercante");
    DBEValorAdicionalRenovacao = edit(TS_Geral, "DBEValorAdicionalRenovacao", "IMPORT_VALOR_ADICIONAL_RENOV");
    ge->addWidget(lbValorAdicionalRenovacao, 3, 0, 1, 2);
    ge->addWidget(DBEValorAdicionalRenovacao, 3, 2, 1, 2);
    lbValorAdicionalRenovacao->setVisible(false);
    DBEValorAdicionalRenovacao->setVisible(false);

    auto* ad = new QVBoxLayout(TS_Adicao);
    auto* barra = new QHBoxLayout;
    SpeedButton12 = new SpeedButton(TS_Adicao, QStringLiteral("SpeedButton12"), QStringLiteral("Adiciona"));
    SpeedButton13 = new SpeedButton(TS_Adicao, QStringLiteral("SpeedButton13"), QStringLiteral("Modifica"));
    SpeedButton14 = new SpeedButton(TS_Adicao, QStringLiteral("SpeedButton14"), QStringLiteral("Exclui"));
    for (SpeedButton* b : {SpeedButton12, SpeedButton13, SpeedButton14})
        barra->addWidget(b);
    barra->addStretch();
    ad->addLayout(barra);
    cxGrid2 = new Grid(TS_Adicao, QStringLiteral("cxGrid2"));
    cxGrid2->setDataSource(&d->DS_Adicao);
    cxGrid2->addColumn(QStringLiteral("NUMERO_ADICAO"), QStringLiteral("Número Adição"));
    cxGrid2->addColumn(QStringLiteral("CODIGO_FABRICANTE"), QStringLiteral("Código Fabricante"));
    cxGrid2->addColumn(QStringLiteral("DESCONTO"), QStringLiteral("Desconto"))->displayFormat =
        QStringLiteral("###,###,##0.00");
    AlinhaValoresDaGrade(*cxGrid2, {QStringLiteral("NUMERO_ADICAO")});
    cxGrid2->setReadOnly(true);
    cxGrid2->onDblClick = [this] { ui::firewall([&] { SpeedButton13Click(); }); };
    ad->addWidget(cxGrid2);
    PopupMenu6 = MenuJanela(&m_janela, QStringLiteral("PopupMenu6"));
    struct Entrada {
        const char* nome;
        const char* titulo;
        QKeySequence tecla;
        void (ImportacaoItem::*acao)();
    };
    const Entrada entradas[] = {{"Adiciona3", "Adiciona", QKeySequence(Qt::Key_Insert), &ImportacaoItem::SpeedButton12Click},
                                {"Modifica3", "Modifica", QKeySequence(Qt::Key_Return), &ImportacaoItem::SpeedButton13Click},
                                {"Exclui3", "Exclui", QKeySequence(Qt::CTRL | Qt::Key_Delete), &ImportacaoItem::SpeedButton14Click}};
    for (const Entrada& e : entradas) {
        MenuItem* m = ItemMenu(&m_janela, PopupMenu6, QString::fromLatin1(e.nome), QString::fromLatin1(e.titulo), e.tecla);
        m_janela.removeAction(m);
        cxGrid2->addAction(m);
        m->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        auto acao = e.acao;
        QObject::connect(m, &QAction::triggered, m, [this, acao] { ui::firewall([&] { (this->*acao)(); }); });
    }
    const auto clique = [this](QAbstractButton* b, void (ImportacaoItem::*f)()) {
        QObject::connect(b, &QAbstractButton::clicked, b, [this, f] { ui::firewall([&] { (this->*f)(); }); });
    };
    clique(SpeedButton12, &ImportacaoItem::SpeedButton12Click);
    clique(SpeedButton13, &ImportacaoItem::SpeedButton13Click);
    clique(SpeedButton14, &ImportacaoItem::SpeedButton14Click);
    clique(B_UF_Desembaracao, &ImportacaoItem::B_UF_DesembaracaoClick);
    clique(B_exportador, &ImportacaoItem::B_exportadorClick);
    clique(b_Intermediador, &ImportacaoItem::b_IntermediadorClick);
    DBEdit66->setSearchButton(B_UF_Desembaracao);
    DBEdtExportador->setSearchButton(B_exportador);
    DBIntermediador->setSearchButton(b_Intermediador);
    DBEdit66->OnExit = [this] { DBEdit66Exit(); };
    DBEdtExportador->OnExit = [this] { DBEdtExportadorExit(); };
    DBIntermediador->OnExit = [this] { DBIntermediadorExit(); };
    m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->OnClick = [this] {
        if (!m_montando)
            ui::firewall([&] { rgTipoIntermediadorClick(); });
    };
    rgViaTransporteIntermediador->OnClick = [this] {
        if (!m_montando)
            ui::firewall([&] { rgViaTransporteIntermediadorClick(); });
    };
    d->dialogo = std::make_unique<TF_NotaEntradaDetalheItemAdicao_Novo>(nullptr, *this);
}

ImportacaoItem::~ImportacaoItem() = default;

db::Query& ImportacaoItem::Q_Adicao() { return d->Q_Adicao; }
db::DataSource* ImportacaoItem::DS_Adicao() { return &d->DS_Adicao; }
TF_NotaEntradaDetalheItemAdicao_Novo& ImportacaoItem::DialogoAdicao() const { return *d->dialogo; }

void ImportacaoItem::AbreAdicoes()
{
    db::Query& q = d->Q_Adicao;
    q.close();
    q.params()[0].setValue(m_janela.Item().fieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")).value());
    q.open();
}

void ImportacaoItem::Prepara()
{
    db::Dataset& item = m_janela.Item();
    m_montando = true;
    try {
        const int tipo = int(item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).asInteger());
        m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->setItemIndex(tipo >= 1 && tipo <= 3 ? tipo - 1 : 0);
        MostraIntermediador();
        if (item.fieldByName(QStringLiteral("TPVIA_TRANSPORTE_INTERMEDIARIO")).asInteger() == 1) {
            lbValorAdicionalRenovacao->setVisible(true);
            DBEValorAdicionalRenovacao->setVisible(true);
        }
    } catch (...) {
        m_montando = false;
        throw;
    }
    m_montando = false;
    AbreAdicoes();
}

void ImportacaoItem::MostraIntermediador()
{
    const bool mostra = comIntermediador(m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->itemIndex() + 1);
    for (QWidget* w : {static_cast<QWidget*>(lbIntermediador), static_cast<QWidget*>(DBIntermediador),
                       static_cast<QWidget*>(b_Intermediador), static_cast<QWidget*>(DBTextIntermediador)})
        w->setVisible(mostra);
}

void ImportacaoItem::rgTipoIntermediadorClick()
{
    db::Dataset& item = m_janela.Item();
    const int tipo = m_janela.component<platform::ui::RadioGroup>("rgTipoIntermediador")->itemIndex() + 1;
    if (item.isEditing())
        item.fieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR")).setAsFloat(tipo);
    MostraIntermediador();
    if (!comIntermediador(tipo) && item.isEditing()) {
        item.fieldByName(QStringLiteral("NOME_INTERMEDIADOR")).clear();
        item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).clear();
    }
}

void ImportacaoItem::rgViaTransporteIntermediadorClick()
{
    db::Dataset& item = m_janela.Item();
    const bool maritima = rgViaTransporteIntermediador->itemIndex() == 0;
    lbValorAdicionalRenovacao->setVisible(maritima);
    DBEValorAdicionalRenovacao->setVisible(maritima);
    if (!maritima && item.isEditing())
        item.fieldByName(QStringLiteral("IMPORT_VALOR_ADICIONAL_RENOV")).setAsFloat(0);
}

void ImportacaoItem::DBEdit66Exit()
{
    db::Dataset& item = m_janela.Item();
    const QString uf = item.fieldByName(QStringLiteral("UF_DESEMBARACO")).asString().trimmed().toUpper();
    db::Field& nome = item.fieldByName(QStringLiteral("UF_DESEMBARACO_DESCRICAO"));
    if (uf.isEmpty()) {
        nome.clear();
        return;
    }
    // The state is entered upper case.
    if (item.isEditing() && item.fieldByName(QStringLiteral("UF_DESEMBARACO")).asString() != uf)
        item.fieldByName(QStringLiteral("UF_DESEMBARACO")).setAsString(uf);
    nome.setValue(BuscaValor(QStringLiteral("KORVA_MAT.ESTADO"), QStringLiteral("NOME"), QStringLiteral("UF"),
                             QStringLiteral("UF <> 'EX'"), uf));
}

void ImportacaoItem::DBEdtExportadorExit()
{
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral(
        "SELECT RAZAO_SOCIAL, ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE SITUACAO = 'A' AND CODIGO_FORNECEDOR = :1"));
    const QString codigo = item.fieldByName(QStringLiteral("CODIGO_FORNECEDOR_EXPORTADOR")).asString().trimmed();
    st->bind(0, codigo);
    st->execute();
    const bool achou = !codigo.isEmpty() && st->next();
    item.fieldByName(QStringLiteral("RAZAO_FORNECEDOR_EXPORTADOR")).setValue(achou ? st->value(0) : QVariant());
    item.fieldByName(QStringLiteral("ID_ENTIDADE_EXPORTADOR")).setValue(achou ? st->value(1) : QVariant());
}

void ImportacaoItem::DBIntermediadorExit()
{
    db::Dataset& item = m_janela.Item();
    if (!item.isEditing())
        return;
    auto st = db::mainConnection().prepare(QStringLiteral("SELECT NOME, ID_ENTIDADE FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :1"));
    st->bind(0, item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).value());
    st->execute();
    const bool achou = st->next();
    item.fieldByName(QStringLiteral("NOME_INTERMEDIADOR")).setValue(achou ? st->value(0) : QVariant());
    item.fieldByName(QStringLiteral("IMPORT_ID_ENTIDADE_INTER")).setValue(achou ? st->value(1) : QVariant());
}

namespace {
void escolhe(db::Dataset& item, const QString& sql, const char* campo, const std::function<void()>& saida)
{
    const QVariant valor = F_PesquisaGlobal2->Open(sql, 1, 2, 0, pgStyle::pgWordSearch);
    if (db::isNull(valor))
        return;
    if (!item.isEditing())
        item.edit();
    item.fieldByName(QString::fromLatin1(campo)).setValue(valor);
    saida();
}
} // namespace

void ImportacaoItem::B_UF_DesembaracaoClick()
{
    escolhe(m_janela.Item(), QStringLiteral("SELECT UF, NOME FROM KORVA_MAT.ESTADO WHERE UF <> 'EX' ORDER BY UF"),
            "UF_DESEMBARACO", [this] { DBEdit66Exit(); });
}

void ImportacaoItem::B_exportadorClick()
{
    escolhe(m_janela.Item(), QString::fromLatin1(SqlFornecedoresAtivos), "CODIGO_FORNECEDOR_EXPORTADOR",
            [this] { DBEdtExportadorExit(); });
}

void ImportacaoItem::b_IntermediadorClick()
{
    escolhe(m_janela.Item(), QStringLiteral("SELECT ID_ENTIDADE, NOME FROM KORVA_VEN.ENTIDADE ORDER BY NOME"),
            "IMPORT_ID_ENTIDADE_INTER", [this] { DBIntermediadorExit(); });
}

void ImportacaoItem::SpeedButton12Click()
{
    if (!SpeedButton12->isEnabled())
        return;
    if (m_janela.Item().isEditing())
        m_janela.GravaParaSubaba();
    if (!d->Q_Adicao.active())
        AbreAdicoes();
    d->dialogo->NovoRegistro(d->Q_Adicao);
}

void ImportacaoItem::SpeedButton13Click()
{
    if (!SpeedButton13->isEnabled() || !d->Q_Adicao.active() || d->Q_Adicao.isEmpty())
        return;
    d->dialogo->AlteraRegistro(d->Q_Adicao);
}

void ImportacaoItem::SpeedButton14Click()
{
    if (!SpeedButton14->isEnabled() || !d->Q_Adicao.active() || d->Q_Adicao.isEmpty())
        return;
    d->dialogo->ExcluiRegistro(d->Q_Adicao);
}
