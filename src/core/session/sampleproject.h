#pragma once
// The sample project a newcomer is offered: made by the program from its own product data, so
// that it always matches the installed version.
#include "sys/feedback.h"

#include <QString>

// Creates the sample project (its default name in the interface language when `name` is
// empty): three units of different sizes and heaters, calculated with the Ecodesign check and
// saved. Returns the project's name. EError when a project of the name exists or a step fails;
// nothing of the project is left then.
QString MakeSampleProject(const QString &name, IFeedback &feedback);

// The sample project's name in the interface language.
QString SampleProjectName();
