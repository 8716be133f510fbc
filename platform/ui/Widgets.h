#pragma once

// Every widget type, for code that registers or draws them all.
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/MenuPanel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetRect.h"
