#pragma once

#include <vector>

#include "app/dialogs.h"

class QWidget;

// A dialog's title: its owner's, or the program's name where it has none.
QString DialogTitle(QWidget* owner);

// The dialogs of an app project: the findings of its check, and the plan of an export into it.
// Both are modal to owner and titled as it is.

void ShowFindingsDialog(QWidget* owner, const QString& summary,
                        const std::vector<TFindingRow>& findings);

// With a check box that shows `forced` in place of `plan` while it is ticked, where forced is
// given (see IDialogs::ConfirmPlan).
TPlanAnswer ShowPlanDialog(QWidget* owner, const TPlanView& plan,
                           const std::optional<TPlanView>& forced);
