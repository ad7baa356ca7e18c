#pragma once
// An invoice editor nobody sees: the one an unseen import builds for its close
// (nota_entrada::NotaSemLista). Its show steps and its close run on the data as in an editor
// on screen, but a tab of such an editor leaves what only fills its own controls (grids,
// lists, combo boxes nothing else reads) for the editor's show, which runs every show step
// again: showing the editor, were it ever shown, builds and fills them as a shown editor does.
//
//     {
//         nota_entrada::ConstrucaoSemTela semTela;   // the editor and its tabs built now
//         editor = std::make_unique<TF_Nota_Entrada_Detalhe_Novo>(nullptr, &ds);
//     }
//     // in a tab, at its construction:
//     m_semTela = nota_entrada::ConstruindoSemTela();
//     // in a step that only fills the tab's controls:
//     if (nota_entrada::SemTela(m_e, m_semTela)) { m_pendente = true; return; }
class QWidget;

namespace nota_entrada {

// While one lives, the editors (and their tabs) built are editors nobody sees.
class ConstrucaoSemTela {
public:
    ConstrucaoSemTela();
    ~ConstrucaoSemTela();
    ConstrucaoSemTela(const ConstrucaoSemTela&) = delete;
    ConstrucaoSemTela& operator=(const ConstrucaoSemTela&) = delete;
};
bool ConstruindoSemTela();

// A tab built for an editor nobody sees (`construidaSemTela`, what ConstruindoSemTela said at
// the tab's construction) whose editor is not on screen now.
bool SemTela(const QWidget& editor, bool construidaSemTela);

} // namespace nota_entrada
