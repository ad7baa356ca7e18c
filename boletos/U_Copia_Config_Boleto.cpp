/*
 * Copies a barcode type and its layout rows to another bank through a small dialog. The caller
 * sets the source type and its captions before showing the form; the user types the destination
 * bank or picks it in the global search, and the bank's name then appears beside the code. OK runs
 * the base class handler and then CopiaTipo, which looks the bank up again and runs one PL/SQL
 * block in a transaction. The source values are kept in Private, so they must be set before OK is
 * pressed.
 */
#include "boletos/U_Copia_Config_Boleto.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/NumEdit.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>

using namespace platform;
namespace ui = platform::ui;

TF_Copia_Config_Boleto* F_Copia_Config_Boleto = nullptr;

struct TF_Copia_Config_Boleto::Private {
    platform::ui::Label* L_BancoOrigem = nullptr;
    platform::ui::Label* L_TipoCodBarOrigem = nullptr;
    platform::ui::TNumEdit* edtBancoDestino = nullptr;
    platform::ui::SpeedButton* btnPesquisaBanco = nullptr;
    platform::ui::Label* L_NomeBancoDestino = nullptr;
    double codigoBancoOrigem = 0;
    // Key of the type to copy; CopiaTipo binds it into the block.
    double idTipoCodBarOrigem = 0;
};

TF_Copia_Config_Boleto::TF_Copia_Config_Boleto(QWidget* owner) : TFilter(owner, QStringLiteral("F_Copia_Config_Boleto")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Copiar Configuração do Boleto de um Banco para Outro"));
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    d->L_BancoOrigem = new ui::Label(Cliente(), QStringLiteral("L_BancoOrigem"));
    f->addRow(QStringLiteral("Banco Origem"), d->L_BancoOrigem);
    d->L_TipoCodBarOrigem = new ui::Label(Cliente(), QStringLiteral("L_TipoCodBarOrigem"));
    f->addRow(QStringLiteral("Tipo CodBar"), d->L_TipoCodBarOrigem);
    auto* linha = new QHBoxLayout;
    d->edtBancoDestino = new ui::TNumEdit(Cliente(), QStringLiteral("edtBancoDestino"));
    // Bank codes are whole numbers, although the edit hands them over as double.
    d->edtBancoDestino->setDecimals(0);
    linha->addWidget(d->edtBancoDestino);
    d->btnPesquisaBanco = new ui::SpeedButton(Cliente(), QStringLiteral("btnPesquisaBanco"), QStringLiteral("..."));
    linha->addWidget(d->btnPesquisaBanco);
    d->L_NomeBancoDestino = new ui::Label(Cliente(), QStringLiteral("L_NomeBancoDestino"));
    linha->addWidget(d->L_NomeBancoDestino, 1);
    f->addRow(QStringLiteral("Banco Destino"), linha);

    ui::connectSearchKey(d->edtBancoDestino, d->btnPesquisaBanco);
    // The name is looked up when the user leaves the field, not at each key.
    d->edtBancoDestino->OnExit = [this] { edtBancoDestinoExit(); };
    AoClicar(d->btnPesquisaBanco, this, [this] { btnPesquisaBancoClick(); });
    finishCreate();
}

TF_Copia_Config_Boleto::~TF_Copia_Config_Boleto()
{
    // The global is cleared only when it points at this object, so destroying a local dialog does
    // not wipe the pointer to another instance.
    if (::F_Copia_Config_Boleto == this) ::F_Copia_Config_Boleto = nullptr;
}

void TF_Copia_Config_Boleto::setCodigoBancoOrigem(double banco) { d->codigoBancoOrigem = banco; }

void TF_Copia_Config_Boleto::setIdTipoCodBarOrigem(double tipoCodBar) { d->idTipoCodBarOrigem = tipoCodBar; }

// Changes the display texts only; the key used by the copy comes from setIdTipoCodBarOrigem.
void TF_Copia_Config_Boleto::MostraOrigem(const QString& banco, const QString& tipoCodBar)
{
    d->L_BancoOrigem->setText(banco);
    d->L_TipoCodBarOrigem->setText(tipoCodBar);
}

void TF_Copia_Config_Boleto::btnPesquisaBancoClick()
{
    // The search form is a global that may be null; the button then does nothing.
    if (!F_PesquisaGlobal) return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral("SELECT /*PRG #3564*/ Nome \"Nome\", codigo_banco \"Código\" FROM KORVA_FIN.Banco"
                                                   " WHERE nome like :wordsearch"));
    // Column 2 of the query is the bank code, so the search gives back the code and not the name.
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant codigo = F_PesquisaGlobal->Open();
    // An invalid or null answer means no bank was chosen, and the typed code stays as it was.
    if (!codigo.isValid() || db::isNull(codigo)) return;
    d->edtBancoDestino->setValue(codigo.toDouble());
    // Setting the value from code does not make the user leave the field, so the exit handler is
    // called by hand to refresh the name.
    edtBancoDestinoExit();
}

void TF_Copia_Config_Boleto::edtBancoDestinoExit()
{
    const double codigo = d->edtBancoDestino->Value();
    // A code of 0 clears the name without running a query.
    d->L_NomeBancoDestino->setText(codigo == 0 ? QString()
                                            : BuscaValor(QStringLiteral("KORVA_FIN.BANCO"), QStringLiteral("NOME"),
                                                         QStringLiteral("CODIGO_BANCO"), QString(), codigo).toString());
}

void TF_Copia_Config_Boleto::B_OKClick()
{
    TFilter::B_OKClick();
    CopiaTipo();
}

void TF_Copia_Config_Boleto::CopiaTipo()
{
    db::Connection& c = db::mainConnection();
    const double destino = d->edtBancoDestino->Value();
    // The name label is only a display, so the code is checked here. A bank that is not in the
    // table gives a count of 0, and the method leaves before the transaction starts.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva_fin.banco WHERE codigo_banco = :1"), {destino}).toInt() == 0) {
        ui::dialogs().warning(QStringLiteral("Banco Destino informado (") + d->edtBancoDestino->text() +
                              QStringLiteral(") não encontrado !\nInforme um Banco válido!"));
        return;
    }
    db::TransactionIfNone tx(*db::Database::byAlias(QStringLiteral("Data_Base")));
    try {
        // The type (when the source exists) and then each of its layout rows, under the new
        // type and the destination bank; one block, so all or nothing.
        auto st = c.prepare(QStringLiteral(
            "BEGIN"
            " INSERT INTO korva_fin.tipo_codbar (id_tipo_codbar, codigo_banco, descricao)"
            "  SELECT korva_fin.sq_tipo_codbar.NEXTVAL, :Codigo_Banco_Destino, descricao FROM korva_fin.tipo_codbar"
            "   WHERE id_tipo_codbar = :id_tipo_codbar_origem;"
            " INSERT INTO korva_fin.config_boleto (sequencial_config_boleto, id_tipo_codbar, codigo_banco, ordem, descricao, nome_campo,"
            "   posicao, tamanho, tipo)"
            "  SELECT korva_fin.sq_config_boleto.NEXTVAL, korva_fin.sq_tipo_codbar.CURRVAL, :Codigo_Banco_Destino, ordem, descricao,"
            "   nome_campo, posicao, tamanho, tipo FROM korva_fin.config_boleto"
            "   WHERE id_tipo_codbar = :id_tipo_codbar_origem"
            "     AND EXISTS (SELECT 1 FROM korva_fin.tipo_codbar WHERE id_tipo_codbar = :id_tipo_codbar_origem);"
            "END;"));
        // Each name is bound once, though its placeholder appears several times in the block. The
        // EXISTS test in the second INSERT matters: with no source type the first INSERT takes no
        // NEXTVAL, and CURRVAL would not belong to this copy. In that case neither INSERT adds a
        // row.
        st->bind(QStringLiteral("id_tipo_codbar_origem"), d->idTipoCodBarOrigem);
        st->bind(QStringLiteral("Codigo_Banco_Destino"), destino);
        st->execute();
        tx.commit();
    } catch (const db::Error& e) {
        ui::dialogs().warning(QStringLiteral("Problemas ao Copiar Tipo. Processo Cancelado!\n\n") + e.message());
    }   // a failed copy is rolled back with the transaction
}
