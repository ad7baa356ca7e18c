#include "boletos/U_Banco_Detalhe_Extrato_Bancario.h"

#include "boletos/U_Banco.h"
#include "boletos/U_Banco_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>

using namespace platform;
namespace ui = platform::ui;

TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

namespace {
struct Lado {
    const char* codigo;      // the code column
    const char* descricao;   // its description column
    const char* tipo;        // the movement kind's tipo
    const char* recusa;      // refusal of a code of the other kind
};
const Lado kCredito{"CODIGO_HISTORICO_BANCARIO", "DESC_HIST_CRE", "C", "Histórico Bancário não é do tipo 'Crédito'."};
const Lado kDebito{"CODIGO_HISTORICO_BANCARIO_DEB", "DESC_HIST_DEB", "D", "Histórico Bancário não é do tipo 'Débito'."};
} // namespace

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(QWidget* owner, TF_Banco_Detalhe& banco)
    : TF_DetailGrid2(owner, QStringLiteral("F_Banco_Detalhe_Extrato_Bancario")), m_banco(banco)
{
    setCaption(QStringLiteral("Banco Extrato Bancário"));
    db::DataSource* ds = &banco.DS_Extrato();
    auto edit = [&](ui::DBEdit*& e, const char* nome, const char* campo) {
        e = new ui::DBEdit(Cliente(), QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QString::fromLatin1(campo));
        return e;
    };
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    f->addRow(QStringLiteral("Descrição"), edit(DBEditDescricao, "DBEditDescricao", "HISTORICO_CORRESPONDENTE"));
    DBEditDescricao->OnKeyPress = [](QChar& k) { k = k.toUpper(); };
    auto linhaCodigo = [&](ui::DBEdit*& e, ui::SpeedButton*& b, ui::DBText*& t, const char* nome, const char* botao, const char* texto,
                           const Lado& lado) {
        auto* l = new QHBoxLayout;
        l->addWidget(edit(e, nome, lado.codigo));
        b = new ui::SpeedButton(Cliente(), QString::fromLatin1(botao), QStringLiteral("..."));
        l->addWidget(b);
        t = new ui::DBText(Cliente(), QString::fromLatin1(texto));
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(lado.descricao));
        l->addWidget(t, 1);
        e->setSearchButton(b);
        return l;
    };
    f->addRow(QStringLiteral("Histórico Bancário Crédito"),
              linhaCodigo(DBEditCredito, btnPesquisaCredito, DBTextCredito, "DBEditCredito", "btnPesquisaCredito", "DBTextCredito", kCredito));
    f->addRow(QStringLiteral("Histórico Bancário Débito"),
              linhaCodigo(DBEditDebito, btnPesquisaDebito, DBTextDebito, "DBEditDebito", "btnPesquisaDebito", "DBTextDebito", kDebito));
    cbAtualizaExtrato = new ui::DBCheckBox(Cliente(), QStringLiteral("cbAtualizaExtrato"), QStringLiteral("Atualiza Extrato"));
    cbAtualizaExtrato->valueChecked = QStringLiteral("1");
    cbAtualizaExtrato->valueUnchecked = QStringLiteral("0");
    cbAtualizaExtrato->setDataSource(ds);
    cbAtualizaExtrato->setDataField(QStringLiteral("ATUALIZA_EXTRATO"));
    f->addRow(cbAtualizaExtrato);
    rgFormaBusca = new ui::DBRadioGroup(Cliente(), QStringLiteral("rgFormaBusca"), QStringLiteral("Forma Busca"));
    rgFormaBusca->setItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")});
    rgFormaBusca->setValues({QStringLiteral("0"), QStringLiteral("1")});
    rgFormaBusca->setDataSource(ds);
    rgFormaBusca->setDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
    f->addRow(rgFormaBusca);

    DBEditCredito->OnExit = [this] { HistoricoExit(true); };
    DBEditDebito->OnExit = [this] { HistoricoExit(false); };
    AoClicar(btnPesquisaCredito, this, [this] { PesquisaHistorico(true); });
    AoClicar(btnPesquisaDebito, this, [this] { PesquisaHistorico(false); });
    banco.Q_Extrato().afterInsert = [this](db::Dataset&) { Q_ExtratoAfterInsert(); };
    banco.Q_Extrato().beforePost = [this](db::Dataset&) { Q_ExtratoBeforePost(); };
    FirstTabField = DBEditDescricao;
    OnShow = [this] { FormShowExtrato(); };
    finishCreate();
}

TF_Banco_Detalhe_Extrato_Bancario::~TF_Banco_Detalhe_Extrato_Bancario()
{
    runDestroy();
    if (::F_Banco_Detalhe_Extrato_Bancario == this) ::F_Banco_Detalhe_Extrato_Bancario = nullptr;
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShowExtrato()
{
    FormShow();
    ui::focusControl(DBEditDescricao);
}

void TF_Banco_Detalhe_Extrato_Bancario::Novo()
{
    TF_DetailGrid2::Novo();
    ui::focusControl(DBEditDescricao);
}

void TF_Banco_Detalhe_Extrato_Bancario::Q_ExtratoAfterInsert()
{
    db::Query& e = m_banco.Q_Extrato();
    e.fieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        .setAsFloat(ProximoSequencial(QStringLiteral("KORVA_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    e.fieldByName(QStringLiteral("CODIGO_BANCO")).setValue(m_banco.Banco().fieldByName(QStringLiteral("CODIGO_BANCO")).value());
    e.fieldByName(QStringLiteral("ATUALIZA_EXTRATO")).setAsFloat(1);
    e.fieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO")).setAsFloat(0);
}

void TF_Banco_Detalhe_Extrato_Bancario::Q_ExtratoBeforePost()
{
    if (m_banco.Q_Extrato().fieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE")).asString().trimmed().isEmpty()) {
        ui::dialogs().information(QStringLiteral("Campo descrição precisa ser preenchido."));
        db::abort();
    }
}

void TF_Banco_Detalhe_Extrato_Bancario::PesquisaHistorico(bool credito)
{
    const Lado& lado = credito ? kCredito : kDebito;
    ui::DBEdit* campo = credito ? DBEditCredito : DBEditDebito;
    ui::focusControl(campo);
    if (!F_PesquisaGlobal) return;
    F_PesquisaGlobal->Query->setSql(QStringLiteral(
        "SELECT hb.DESCRICAO \"Descrição\", hb.CODIGO_HISTORICO_BANCARIO \"Código\" FROM korva_fin.historico_bancario hb"
        " JOIN korva_fin.especie_movimento em ON em.codigo_especie_movimento = hb.codigo_especie_movimento"
        " WHERE em.tipo = '%1' AND hb.DESCRICAO like :WordSearch").arg(QLatin1String(lado.tipo)));
    F_PesquisaGlobal->ResultField = 2;
    F_PesquisaGlobal->WordSearch = true;
    const QVariant codigo = F_PesquisaGlobal->Open();
    if (!codigo.isValid() || db::isNull(codigo)) return;
    db::Query& e = m_banco.Q_Extrato();
    if (!e.isEditing()) e.edit();
    e.fieldByName(QString::fromLatin1(lado.codigo)).setValue(codigo);
    HistoricoExit(credito);
}

void TF_Banco_Detalhe_Extrato_Bancario::HistoricoExit(bool credito)
{
    const Lado& lado = credito ? kCredito : kDebito;
    ui::DBEdit* campo = credito ? DBEditCredito : DBEditDebito;
    db::Query& e = m_banco.Q_Extrato();
    db::Field& codigo = e.fieldByName(QString::fromLatin1(lado.codigo));
    db::Field& descricao = e.fieldByName(QString::fromLatin1(lado.descricao));
    if (codigo.isNull()) {
        if (!descricao.isNull()) descricao.clear();
        return;
    }
    const QVariant nome = BuscaValor(QStringLiteral("KORVA_FIN.HISTORICO_BANCARIO"), QStringLiteral("DESCRICAO"),
                                     QStringLiteral("CODIGO_HISTORICO_BANCARIO"), QString(), codigo.value());
    if (db::isNull(nome)) {
        ui::dialogs().information(QStringLiteral("Histórico Bancário Inexistente."));
        ui::focusControl(campo);
        return;
    }
    db::Query tipo;
    tipo.setSql(QStringLiteral("SELECT COUNT(*) FROM korva_fin.historico_bancario hb"
                               " JOIN korva_fin.especie_movimento em ON em.codigo_especie_movimento = hb.codigo_especie_movimento"
                               " WHERE hb.codigo_historico_bancario = :CODIGO AND em.tipo = :TIPO"));
    tipo.paramByName(QStringLiteral("CODIGO")).setAsString(codigo.asString());
    tipo.paramByName(QStringLiteral("TIPO")).setAsString(QString::fromLatin1(lado.tipo));
    tipo.open();
    if (tipo.field(0).asInteger() == 0) {
        ui::dialogs().information(QString::fromUtf8(lado.recusa));
        ui::focusControl(campo);
        return;
    }
    descricao.setValue(nome);
}
