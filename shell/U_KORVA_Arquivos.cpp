// U_KORVA: files, the desktop's open and print, PDF merging and spreadsheet export.
#include "shell/U_KORVA.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QStandardPaths>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <xlsxwriter.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

bool AbreArquivo(const QString& Arquivo)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    // The path travels as one absolute argument: no shell reads it and it never starts
    // with "-", so no program takes it for an option.
    return QProcess::startDetached(u"xdg-open"_s, {QFileInfo(Arquivo).absoluteFilePath()});
}

bool ImprimeArquivo(const QString& Arquivo)
{
    if (!QFileInfo::exists(Arquivo))
        return false;
    return QProcess::startDetached(u"lp"_s, {QFileInfo(Arquivo).absoluteFilePath()});
}

bool ExecutaComoAdministrador(const QString& Programa, const QString& Parametros)
{
    Q_UNUSED(Programa);
    Q_UNUSED(Parametros);
    return false;
}

void RegistraDLL(const QString& CaminhoRegsvr32, const QString& Biblioteca, bool Registra, bool MostraMensagem)
{
    Q_UNUSED(CaminhoRegsvr32);
    Q_UNUSED(Biblioteca);
    Q_UNUSED(Registra);
    Q_UNUSED(MostraMensagem);
}

QString DiretorioSistema() { return u"/usr/bin"_s; }

QString PastaEspecial(int Pasta)
{
    switch (Pasta) {
    case 0x0000:   // desktop
    case 0x0010:   // desktop folder
        return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x0005:   // documents
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x001A:   // application data of the user
    case 0x001C:   // local application data
    case 0x0023:   // common application data
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    case 0x0025:   // system
        return DiretorioSistema();
    default:
        return {};
    }
}

QString PastaDadosComuns() { return PastaEspecial(0x0023); }

QString CaminhoRegsvr32() { return {}; }

bool DLLCarregavel(const QString& Biblioteca)
{
    QLibrary biblioteca(Biblioteca);
    const bool carregou = biblioteca.load();
    if (carregou)
        biblioteca.unload();
    return carregou;
}

void InstalaMesclaPDF(bool MostraMensagem) { Q_UNUSED(MostraMensagem); }

QString MesclaPDF(const QStringList& Arquivos, const QString& NomeSaida)
{
    const QString saida = QDir::tempPath() + u'/' + NomeSaida;
    const QString provisorio = saida + u".parcial"_s;
    {
        std::vector<std::unique_ptr<QPDF>> entradas;   // the pages' sources live until written
        QPDF destino;
        destino.emptyPDF();
        QPDFPageDocumentHelper paginasDestino(destino);
        for (const QString& arquivo : Arquivos) {
            auto entrada = std::make_unique<QPDF>();
            entrada->processFile(QFile::encodeName(arquivo).constData());
            for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*entrada).getAllPages())
                paginasDestino.addPage(pagina, false);
            entradas.push_back(std::move(entrada));
        }
        QPDFWriter escritor(destino, QFile::encodeName(provisorio).constData());
        escritor.write();
    }
    QFile::remove(saida);
    if (!QFile::rename(provisorio, saida)) {
        QFile::remove(provisorio);
        throw std::runtime_error(("Não foi possível gravar " + saida).toStdString());
    }
    return saida;
}

// ---------------------------------------------------------------- spreadsheets

namespace {

// Delphi date masks name minutes "nn"; spreadsheets call them "mm" after an hour.
QString formatoPlanilha(const QString& mascara, platform::db::FieldKind tipo)
{
    using platform::db::FieldKind;
    if (tipo == FieldKind::Date || tipo == FieldKind::DateTime) {
        if (mascara.isEmpty())
            return tipo == FieldKind::Date ? u"dd/mm/yyyy"_s : u"dd/mm/yyyy hh:mm:ss"_s;
        QString m = mascara;
        return m.replace(u"nn"_s, u"mm"_s, Qt::CaseInsensitive);
    }
    return mascara;
}

struct Planilha {
    lxw_workbook* livro = nullptr;
    ~Planilha()
    {
        if (livro)
            workbook_close(livro);
    }
};

} // namespace

void GravaPlanilhaExcel(const QString& Arquivo, platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas)
{
    using platform::db::FieldKind;
    const QString provisorio = Arquivo + u".parcial"_s;
    const QByteArray caminho = QFile::encodeName(provisorio);
    Planilha p;
    p.livro = workbook_new(caminho.constData());
    if (!p.livro)
        throw std::runtime_error(("Não foi possível criar " + Arquivo).toStdString());
    lxw_worksheet* folha = workbook_add_worksheet(p.livro, nullptr);
    lxw_format* titulo = workbook_add_format(p.livro);
    format_set_bold(titulo);

    struct Coluna {
        int indice;
        FieldKind tipo;
        lxw_format* formato;
    };
    std::vector<Coluna> colunas;
    for (int c = 0; c < Colunas.size(); ++c) {
        const platform::db::Field& campo = Dados.fieldByName(Colunas[c].Campo);
        const QString mascara = formatoPlanilha(
            Colunas[c].Formato.isEmpty() ? campo.displayFormat : Colunas[c].Formato, campo.kind());
        lxw_format* formato = nullptr;
        if (!mascara.isEmpty()) {
            formato = workbook_add_format(p.livro);
            format_set_num_format(formato, mascara.toUtf8().constData());
        }
        colunas.push_back({campo.index(), campo.kind(), formato});
        const QString cabecalho = Colunas[c].Titulo.isEmpty() ? campo.displayName() : Colunas[c].Titulo;
        worksheet_write_string(folha, 0, static_cast<lxw_col_t>(c), cabecalho.toUtf8().constData(), titulo);
    }
    for (int linha = 0; linha < Dados.rowCount(); ++linha) {
        const auto r = static_cast<lxw_row_t>(linha + 1);
        for (size_t c = 0; c < colunas.size(); ++c) {
            const QVariant v = Dados.valueAt(linha, colunas[c].indice);
            if (platform::db::isNull(v))
                continue;
            const auto col = static_cast<lxw_col_t>(c);
            switch (colunas[c].tipo) {
            case FieldKind::Integer:
            case FieldKind::Float:
            case FieldKind::Decimal:
                worksheet_write_number(folha, r, col, v.toDouble(), colunas[c].formato);
                break;
            case FieldKind::Date:
            case FieldKind::DateTime: {
                const QDateTime d = v.toDateTime();
                lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(),
                                d.time().minute(), d.time().second() + d.time().msec() / 1000.0};
                worksheet_write_datetime(folha, r, col, &dt, colunas[c].formato);
                break;
            }
            default:
                worksheet_write_string(folha, r, col, platform::db::valueToString(v).toUtf8().constData(),
                                       colunas[c].formato);
                break;
            }
        }
    }
    const lxw_error erro = workbook_close(p.livro);
    p.livro = nullptr;
    if (erro != LXW_NO_ERROR) {
        QFile::remove(provisorio);
        throw std::runtime_error(std::string("Erro ao gravar a planilha: ") + lxw_strerror(erro));
    }
    QFile::remove(Arquivo);
    if (!QFile::rename(provisorio, Arquivo)) {
        QFile::remove(provisorio);
        throw std::runtime_error(("Não foi possível gravar " + Arquivo).toStdString());
    }
}

QString EscolheArquivoExportacao()
{
    QString nome = platform::ui::dialogs().saveFile(u"Exportar dados do grid"_s, {},
                                                    u"Excel XLSX (*.xlsx);;Excel XLS (*.xls)"_s);
    if (nome.isEmpty())
        return {};
    if (QFileInfo(nome).suffix().isEmpty())
        nome += u".Null"_s;   // the dialog's default extension; refused by the export
    if (QFileInfo::exists(nome)
        && platform::ui::dialogs().confirm(u"Arquivo já existe. Deseja substituí-lo?"_s)
               != platform::ui::ModalResult::Yes)
        return {};
    return nome;
}

void ExportaGridExcel(platform::db::Dataset& Dados, const QList<TColunaExportacao>& Colunas)
{
    const QString arquivo = EscolheArquivoExportacao();
    if (arquivo.isEmpty())
        return;
    const QString extensao = u'.' + QFileInfo(arquivo).suffix().toUpper();
    if (extensao != u".XLS" && extensao != u".XLSX")
        throw platform::db::Error(u"Extensão de arquivo não suportada!"_s);
    GravaPlanilhaExcel(arquivo, Dados, Colunas);
    platform::ui::dialogs().information(u"Exportação do grid concluída."_s);
}

void ExportaGridExcel(platform::ui::Grid* Grid)
{
    if (!Grid || !Grid->dataset())
        return;
    QList<TColunaExportacao> colunas;
    for (int i = 0; i < Grid->columnCount(); ++i) {
        const platform::ui::GridColumn* c = Grid->column(i);
        if (c->visible && !c->fieldName.isEmpty())
            colunas.push_back({c->fieldName, c->caption, c->displayFormat});
    }
    ExportaGridExcel(*Grid->dataset(), colunas);
}

QString NomeArquivoValido(const QString& NomeArquivo)
{
    QString r = NomeArquivo;
    for (QChar& c : r)
        if (QStringView(u"\"*/:<>?\\|").contains(c))
            c = u'-';
    return r;
}
