/*
 * Builds the two modal dialogs of an app project and blocks in each until the user closes it. One
 * lists check findings in a table, or a single line where there are none. The other shows an
 * export plan: a file list that drives a diff pane, with notes where there are any, and an
 * optional check box that swaps in the forced plan. Widgets are made with a parent, so the dialog
 * on the stack frees them when the function returns. Nothing is written here: the plan dialog just
 * returns the user's answer for the caller to act on.
 */
#include "app/project_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kClose = QStringLiteral("Close");
const QString kApply = QStringLiteral("Apply");
const QString kCancel = QStringLiteral("Cancel");
// The headings stand in the order of TFindingColumn, and their count sets the table's column
// count, so a new column must be added to both at the same place. The picture column has no
// heading.
const QStringList kFindingColumns = {QString(), QStringLiteral("File"), QStringLiteral("Severity"),
                                     QStringLiteral("Finding"), QStringLiteral("Rule")};
const QString kNoFindings = QStringLiteral(
    "Nothing to report: the icons and launch screens pass "
    "every check.");
const QString kFilesHeading = QStringLiteral("What the export does, file by file");
const QString kDiffHint = QStringLiteral("Select an edited file to see its change.");
const QString kNotesHeading = QStringLiteral("Notes and warnings");
const QString kForce = QStringLiteral("Replace the files I changed since Vantelo wrote them");
const QString kErrorColour = QStringLiteral("#C62828");
const QString kWarningColour = QStringLiteral("#B26A00");
const QString kKeptColour = QStringLiteral("#808080");
constexpr int kThumbnailSide = 48;

// Unscoped on purpose of use: the values serve directly as column indexes, so Picture is column 0
// and Rule is column 4.
enum TFindingColumn { Picture, File, Severity, Message, Rule };

// A dialog over owner, titled as it is, sized to a share of the screen it shows on.
void Prepare(QDialog& dialog, QWidget* owner, const QSize& size) {
  dialog.setWindowTitle(DialogTitle(owner));
  dialog.setWindowModality(Qt::WindowModal);
  dialog.resize(size);
}

// A bold label that wraps, so a long summary or project path grows downwards instead of widening
// the dialog.
QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

}  // namespace

QString DialogTitle(QWidget* owner) {
  return owner ? owner->windowTitle() : QApplication::applicationDisplayName();
}

void ShowFindingsDialog(QWidget* owner, const QString& summary,
                        const std::vector<TFindingRow>& findings) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("FindingsDialog"));
  Prepare(dialog, owner, QSize(980, 560));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(Heading(summary, &dialog));

  if (findings.empty()) {
    auto* none = new QLabel(kNoFindings, &dialog);
    none->setWordWrap(true);
    layout->addWidget(none);
    // The stretch takes the spare height, which keeps the message directly under the summary
    // instead of spread down the dialog.
    layout->addStretch();
  } else {
    auto* table = new QTableWidget(int(findings.size()), int(kFindingColumns.size()), &dialog);
    table->setObjectName(QStringLiteral("FindingsTable"));
    table->setHorizontalHeaderLabels(kFindingColumns);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Without focus the table draws no focus frame around a cell and takes no keyboard input; it
    // is there to be read.
    table->setFocusPolicy(Qt::NoFocus);
    table->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    table->setWordWrap(true);
    table->setTextElideMode(Qt::ElideMiddle);
    for (int i = 0; i < int(findings.size()); ++i) {
      const TFindingRow& f = findings[size_t(i)];
      // The picture the finding is about, or the sign of its severity.
      auto* picture = new QTableWidgetItem;
      // The finding's own image wins over a sign. Without one, exactly "error" gets the critical
      // sign, and any other severity gets the warning sign, the same split as the text colour
      // below.
      picture->setIcon(!f.Picture.isNull() ? QIcon(QPixmap::fromImage(f.Picture))
                       : f.Severity == u"error"
                           ? dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical)
                           : dialog.style()->standardIcon(QStyle::SP_MessageBoxWarning));
      table->setItem(i, Picture, picture);
      auto* file = new QTableWidgetItem(f.Path);
      // The tooltip carries the whole path, since the cell may elide it in the middle.
      file->setToolTip(f.Path);
      table->setItem(i, File, file);
      auto* severity = new QTableWidgetItem(f.Severity);
      severity->setForeground(QColor(f.Severity == u"error" ? kErrorColour : kWarningColour));
      table->setItem(i, Severity, severity);
      // The mend, where there is one, on a line of its own under what is wrong.
      const QString message = f.Mends.isEmpty() ? f.Message : f.Message + u'\n' + f.Mends;
      auto* text = new QTableWidgetItem(message);
      text->setToolTip(message);
      table->setItem(i, Message, text);
      table->setItem(i, Rule, new QTableWidgetItem(f.Rule));
    }
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(Picture, QHeaderView::Fixed);
    // A 48-pixel thumbnail gets a 56-pixel column, and Fixed keeps the user from dragging it
    // narrower than the picture.
    table->setColumnWidth(Picture, kThumbnailSide + 8);
    table->setColumnWidth(File, 280);
    header->setSectionResizeMode(Severity, QHeaderView::ResizeToContents);
    // The message column takes whatever width the others leave, so the table fills the dialog; its
    // width in turn decides how the text wraps and how tall the rows become.
    header->setSectionResizeMode(Message, QHeaderView::Stretch);
    header->setSectionResizeMode(Rule, QHeaderView::ResizeToContents);
    // The rows grow with their wrapped text, also when a column is made narrower.
    QObject::connect(header, &QHeaderView::sectionResized, table,
                     [table] { table->resizeRowsToContents(); });
    // Once the columns have their widths.
    QTimer::singleShot(0, table, [table] { table->resizeRowsToContents(); });
    layout->addWidget(table);
  }

  auto* buttons = new QDialogButtonBox(&dialog);
  // The reject role makes the button emit rejected(), so Close and Escape end the dialog the same
  // way. The result of exec() is not needed.
  buttons->addButton(kClose, QDialogButtonBox::RejectRole);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.exec();
}

// Shows the plan and returns what the user chose. Both views are held by reference while the
// dialog is open, and the one on screen at the moment of Apply decides between Apply and
// ApplyForced.
TPlanAnswer ShowPlanDialog(QWidget* owner, const TPlanView& plan,
                           const std::optional<TPlanView>& forced) {
  QDialog dialog(owner);
  dialog.setObjectName(QStringLiteral("PlanDialog"));
  Prepare(dialog, owner, QSize(980, 640));
  auto* layout = new QVBoxLayout(&dialog);
  // Created empty: show() fills it, because the two plans may carry different text here.
  QLabel* project = Heading(QString(), &dialog);
  layout->addWidget(project);

  auto* splitter = new QSplitter(Qt::Vertical, &dialog);
  auto* filesPane = new QWidget(splitter);
  auto* filesLayout = new QVBoxLayout(filesPane);
  filesLayout->setContentsMargins(0, 0, 0, 0);
  filesLayout->addWidget(new QLabel(kFilesHeading, filesPane));
  // The lines as the command prints them, in its columns.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  auto* files = new QListWidget(filesPane);
  files->setObjectName(QStringLiteral("PlanFiles"));
  files->setFont(fixed);
  filesLayout->addWidget(files);

  auto* diff = new QPlainTextEdit(splitter);
  diff->setObjectName(QStringLiteral("PlanDiff"));
  diff->setReadOnly(true);
  diff->setFont(fixed);
  diff->setLineWrapMode(QPlainTextEdit::NoWrap);
  diff->setPlaceholderText(kDiffHint);
  // The diff travels with its list item under Qt::UserRole, so this handler needs no access to the
  // plan. With no current item the text becomes empty and the placeholder hint appears.
  QObject::connect(files, &QListWidget::currentItemChanged, diff, [diff](QListWidgetItem* item) {
    diff->setPlainText(item ? item->data(Qt::UserRole).toString() : QString());
  });

  QPlainTextEdit* notes = nullptr;
  // Warnings come before notes, both in the test for the pane and in its text.
  const auto notesOf = [](const TPlanView& view) { return view.Warnings + view.Notes; };
  // The pane is made if either plan has something to say, because it is not added later when the
  // check box is ticked. Where neither has, notes stays null and show() skips it.
  if (!notesOf(plan).isEmpty() || (forced && !notesOf(*forced).isEmpty())) {
    auto* notesPane = new QWidget(splitter);
    auto* notesLayout = new QVBoxLayout(notesPane);
    notesLayout->setContentsMargins(0, 0, 0, 0);
    notesLayout->addWidget(new QLabel(kNotesHeading, notesPane));
    notes = new QPlainTextEdit(notesPane);
    notes->setObjectName(QStringLiteral("PlanNotes"));
    notes->setReadOnly(true);
    notes->setFont(fixed);
    notesLayout->addWidget(notes);
  }
  // Starting heights from top to bottom; the third value has no effect when the notes pane is
  // absent.
  splitter->setSizes({270, 190, 100});
  layout->addWidget(splitter, 1);

  // Refills every pane from one view, for the first display and again at each tick or untick. It
  // captures local variables by reference, which holds because the signals that call it fire only
  // while exec() below is running.
  const auto show = [&](const TPlanView& view) {
    project->setText(view.Project);
    files->clear();
    for (int i = 0; i < view.Files.size(); ++i) {
      auto* item = new QListWidgetItem(view.Files[i], files);
      // Diffs runs parallel to Files. value(i) gives an empty string past the end of a shorter
      // list, so a file without a diff just shows the hint.
      item->setData(Qt::UserRole, view.Diffs.value(i));
      // The kept files are recognised by the first word of their printed line, so the grey depends
      // on that wording.
      if (view.Files[i].startsWith(QStringLiteral("keep")))
        item->setForeground(QColor(kKeptColour));
    }
    // Needed for a view without edits: no row is selected below, and the previous view's diff must
    // not remain.
    diff->clear();
    if (notes) notes->setPlainText(notesOf(view).join(u'\n'));
    // The first edit is shown at once: the change to a user's own file is what matters most.
    for (int i = 0; i < files->count(); ++i)
      if (!files->item(i)->data(Qt::UserRole).toString().isEmpty()) {
        // Selecting the row fires currentItemChanged, which fills the diff pane. With diffs {"",
        // "", "-a +b"} the third row, index 2, is chosen.
        files->setCurrentRow(i);
        break;
      }
  };
  show(plan);

  // Files the user changed are kept unless asked otherwise; the plan shown is the one applied.
  QCheckBox* force = nullptr;
  if (forced) {
    // The box starts unticked, which matches the show(plan) call above; without a forced plan
    // there is no box at all.
    force = new QCheckBox(kForce, &dialog);
    force->setObjectName(QStringLiteral("PlanForce"));
    QObject::connect(force, &QCheckBox::toggled, &dialog,
                     [&](bool checked) { show(checked ? *forced : plan); });
    layout->addWidget(force);
  }

  auto* buttons = new QDialogButtonBox(&dialog);
  buttons->addButton(kApply, QDialogButtonBox::AcceptRole);
  // Cancel is the default button, so pressing Enter straight away does not apply the export.
  buttons->addButton(kCancel, QDialogButtonBox::RejectRole)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // Escape and closing the window also end here as Cancel; only the Apply button accepts.
  if (dialog.exec() != QDialog::Accepted) return TPlanAnswer::Cancel;
  return force && force->isChecked() ? TPlanAnswer::ApplyForced : TPlanAnswer::Apply;
}
