#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <initializer_list>

#include "integration/text_bytes.h"

// A text an editor must refuse, and the message it refuses it with.
struct TRefusal {
  QByteArray Text;
  const char* Message;
};

// Each text given to the editor TEdit raises EFileNotEditable with its message.
template <class TEdit>
void ExpectRefusals(std::initializer_list<TRefusal> refusals) {
  for (const TRefusal& refusal : refusals) {
    SCOPED_TRACE(refusal.Message);
    try {
      TEdit edit(refusal.Text);
      ADD_FAILURE() << "parsed";
    } catch (const EFileNotEditable& e) {
      EXPECT_EQ(e.Message().toStdString(), refusal.Message);
    }
  }
}
