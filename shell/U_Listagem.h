#pragma once
// Listings built at run time from a grid's columns (the checking listing of the browse
// windows). CriaRelatorio binds the report to the grid's dataset and adds, in grid order,
// one header label and one data element per column, each 10 units to the right of the
// last. The first column that does not fit the portrait page turns the page landscape
// (once); a column that does not fit even then is left out and named in ColunasOmitidas(),
// which the caller reports to the user. Units are pixels at 96 dpi, as the grid's widths.
//   TF_Listagem (template TF_Relatorio_Default): visible columns of a plain data grid,
//   alignments from the columns.
//   TF_Listagem5 (template TF_Relatorio_Default5): every column of a plain grid or a table
//   view, the visible columns of a banded view; numbers (and, from views, texts and dates)
//   right-aligned.
#include "shell/U_Relatorio_Default.h"

#include <QStringList>
#include <memory>

namespace platform::report {
class DatasetPipeline;
}
namespace platform::ui {
class Grid;
class GridColumn;
} // namespace platform::ui

// How a grid is taken: a plain data grid (TDBGrid), a table view, a banded table view.
enum class VisaoGrade { Plana, Tabela, Bandas };

class TF_Listagem : public TF_Relatorio_Default {
public:
    TF_Listagem();
    ~TF_Listagem() override;

    void CriaRelatorio(platform::ui::Grid& Grid);
    const QStringList& ColunasOmitidas() const { return m_omitidas; }
    bool Paisagem() const;

protected:
    explicit TF_Listagem(bool variante5);
    void cria(platform::ui::Grid& grade, VisaoGrade visao);
    void AdicionaColuna(const platform::ui::Grid& grade, const platform::ui::GridColumn& coluna, VisaoGrade visao);

private:
    bool m_variante5;
    std::unique_ptr<platform::report::DatasetPipeline> m_pipeline;
    QStringList m_omitidas;
    int m_seq = 0;
};

class TF_Listagem5 : public TF_Listagem {
public:
    TF_Listagem5() : TF_Listagem(true) {}
    void CriaRelatorio(platform::ui::Grid& Grid, VisaoGrade visao = VisaoGrade::Plana) { cria(Grid, visao); }
};
