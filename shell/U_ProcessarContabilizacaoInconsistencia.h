#pragma once
// The list of accounting inconsistencies that the error dialog shows after an error of
// the online accounting: the rows of korva_fis.inconsistencia_contabilizacao, with a
// report of them printed straight to the printer.
#include "shell/C_Form5.h"

#include <QString>
#include <memory>

namespace platform::db { class Query; }
namespace platform::report { class Report; }
namespace platform::ui { class Grid; }

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    platform::db::Query& Q_Inconsistencia();
    platform::report::Report& Relatorio();
    platform::ui::Grid* cxGrid1() const;

    void FormCreate();     // the inherited steps first
    void FormShow();       // the inherited steps first
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    // Header texts of the report, set when the window is created.
    const QString& sEmpresaContabil() const;
    const QString& sPeriodoContabil() const;

private:
    void MontaRelatorio();

    struct Private;
    std::unique_ptr<Private> d;
};

// The window while the error dialog shows it; nullptr otherwise.
extern TF_ProcessarContabilizacaoInconsistencia* F_ProcessarContabilizacaoInconsistencia;
