#pragma once
// The tab "Anexos" of the invoice editor: files attached to the invoice (stored in
// korva_mat.nota_entrada_anexos) together with the attachments of its payable titles, which
// are shown and opened but never changed here. Registered once with AbaAnexos::Registra().
//
// Opening an attachment writes its bytes into the user's temporary folder under a safe file
// name (the stored name's last part, without folders, hidden-file dots or characters a file
// system or shell gives a meaning) with read/write rights for the user only, so that no
// stored name can reach outside that folder and no attached program or script can be run;
// the desktop's viewer for the file's type opens it.
#include "incoming_invoice/AbaNotaEntrada.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QByteArray>
#include <functional>

namespace platform::ui {
class Grid;
class SpeedButton;
} // namespace platform::ui

class TF_Nota_Entrada_Detalhe_Anexos_Novo;

namespace nota_entrada {

// The name an attachment lands under in the temporary folder: the stored name's last path
// part ('/' and '\' both separate), control characters and any of " * : < > ? | replaced by
// '_', leading dots and blanks dropped, at most 200 characters; "anexo" when nothing is left.
QString NomeSeguroAnexo(const QString& NomeArmazenado);

// Writes the bytes whole (a temporary file renamed into place, an existing file replaced)
// as Pasta/NomeSeguroAnexo(Nome), readable and writable by the user only; returns the path.
// A file that cannot be written fails with the file's error.
QString GravaAnexoTemporario(const QString& Pasta, const QString& Nome, const QByteArray& Conteudo);

// What opens a written attachment: the desktop's viewer for its type (AbreArquivo). Tests
// and batch modes replace it; the previous one comes back when the scope ends.
using AbridorAnexo = std::function<bool(const QString& Arquivo)>;
class AbridorAnexoTemporario {
public:
    explicit AbridorAnexoTemporario(AbridorAnexo abridor);
    ~AbridorAnexoTemporario();
    AbridorAnexoTemporario(const AbridorAnexoTemporario&) = delete;
    AbridorAnexoTemporario& operator=(const AbridorAnexoTemporario&) = delete;
private:
    AbridorAnexo m_anterior;
};

// The attachment 'N' (the invoice's) or 'T' (a title's) with that key, written into the
// temporary folder and handed to the opener; returns the path written.
QString AbreAnexo(const QString& Tipo, double IdAnexo);

} // namespace nota_entrada

class AbaAnexos : public AbaNotaEntrada {
public:
    explicit AbaAnexos(TF_Nota_Entrada_Detalhe_Novo& e);
    ~AbaAnexos() override;

    static void Registra();
    static AbaAnexos* DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e);

    void FormShow() override;
    void PageControl1Change() override;
    void ativaDesativaTela(bool Ativa) override;

    void B_AdicionaAnexosClick();
    void B_ModificaAnexosClick();
    void B_ExcluiAnexosClick();
    void Q_NotaEntradaAnexosAfterScroll();
    void Q_NotaEntradaAnexosAfterInsert();
    void Q_NotaEntradaAnexosBeforePost();
    void view_AnexosArquivoClick();      // a click on the file name opens the attachment
    void AbreAnexos();

    platform::db::Query Q_NotaEntradaAnexos;
    platform::db::UpdateSql UPD_NotaEntradaAnexos;
    platform::db::DataSource DS_NotaEntradaAnexos{&Q_NotaEntradaAnexos};
    // Built with the tab, or in an editor nobody sees at its first show (null until then).
    platform::ui::SpeedButton* B_AdicionaAnexos = nullptr;
    platform::ui::SpeedButton* B_ModificaAnexos = nullptr;
    platform::ui::SpeedButton* B_ExcluiAnexos = nullptr;
    platform::ui::Grid* view_Anexos = nullptr;
    TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

private:
    TF_Nota_Entrada_Detalhe_Novo& m_e;
    // Built for an editor nobody sees (EditorSemTela.h): its show reads none of its rows.
    const bool m_semTela;
    void salvaCabecalho();
    void Monta();   // the buttons, the grid, its menu and the dialog, once
    bool notaAberta() const;
};
