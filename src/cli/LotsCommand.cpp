// kestrova-cli lots: the money manager's first page and lot calculation for one order, with a
// risk above 5 % taken as confirmed.

#include "cli/CliCommand.h"

#include "base/ScriptedPrompt.h"
#include "forms/MoneyManagerLogic.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace kestrova::cli {

namespace {

struct TLotsOptions {
    std::string Account, Risk, PipCost, Open, Limit, Stop;
    int Decimals = 4;
    bool Json = false;
};

// Answers Yes to the risk question and records every message box.
class TConfirmingPrompt : public TScriptedPrompt {
public:
    TMsgResult MessageBox(const std::string& caption, const std::string& text, TMsgIcon icon,
                          TMsgButtons buttons) override {
        TScriptedPrompt::MessageBox(caption, text, icon, buttons);
        return buttons == TMsgButtons::YesNo ? TMsgResult::Yes : TMsgResult::OK;
    }

    // The error boxes shown, each text once, in order.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& shown : Shown)
            if (shown.Icon == TMsgIcon::Error && std::find(out.begin(), out.end(), shown.Text) == out.end())
                out.push_back(shown.Text);
        return out;
    }
};

// The captions the result page shows before each label.
const std::pair<TMoneyLabel, const char*> LabelCaptions[] = {
    {TMoneyLabel::Label5, "RISK ="},
    {TMoneyLabel::RiskPipsLabel, "Risk Pips ="},
    {TMoneyLabel::TradeRiskLabel, "Trade Risk ="},
    {TMoneyLabel::RewardPipsLabel, "Reward Pips ="},
    {TMoneyLabel::TradeRewardLabel, "Trade Reward ="},
    {TMoneyLabel::ProfitRatioLabel, "Profit ratio (Reward/Risk) ="},
    {TMoneyLabel::LotsToTradeLabel, "LOTS TO TRADE ="},
};

int RunLots(const TLotsOptions& options) {
    TConfirmingPrompt prompt;
    TFrmMoneyManager window;
    window.SetDecimals(options.Decimals);
    window.SetText(TMoneyField::AccountEdit, options.Account);
    window.SetText(TMoneyField::RiskEdit, options.Risk);
    window.SetText(TMoneyField::PipsCostEdit, options.PipCost);
    window.NextImageClick();
    window.SetText(TMoneyField::OpenEdit, options.Open);
    window.SetText(TMoneyField::LimitEdit, options.Limit);
    window.SetText(TMoneyField::StopLossEdit, options.Stop);
    window.CalculateImageClick();

    const auto errors = prompt.Errors();
    if (!errors.empty() || window.PageIndex() != 2) {
        for (const auto& text : errors)
            std::cerr << text << "\n";
        return ExitError;
    }
    if (options.Json) {
        nlohmann::json labels;
        for (const auto& [label, caption] : LabelCaptions)
            labels[TFrmMoneyManager::LabelName(label)] = window.LabelText(label);
        const TMoneyResults& r = window.Results();
        PrintJson({{"risk_money", window.RiskMoney()},
                   {"risk_pips", r.RiskPips},
                   {"trade_risk", r.TradeRisk},
                   {"reward_pips", r.RewardPips},
                   {"trade_reward", r.TradeReward},
                   {"profit_ratio", r.ProfitRatio},
                   {"lots", r.LotsToTrade},
                   {"labels", labels}});
    } else {
        for (const auto& [label, caption] : LabelCaptions) {
            std::string line = caption;
            line.resize(30, ' ');
            std::cout << line << window.LabelText(label) << "\n";
        }
    }
    return ExitOk;
}

const TCommandRegistrar registrar(
    "lots", "Money manager: the lots to trade for an account, a risk and an order's prices",
    [](CLI::App& sub) -> TCommandRunner {
        auto options = std::make_shared<TLotsOptions>();
        sub.add_option("--account", options->Account, "account or deposit size, a whole number")->required();
        sub.add_option("--risk", options->Risk, "maximum risk of the trade in percent, a whole number")
            ->required();
        sub.add_option("--pip-cost", options->PipCost, "money value of one pip")->required();
        sub.add_option("--open", options->Open, "open price of the order")->required();
        sub.add_option("--limit", options->Limit, "limit (take-profit) price")->required();
        sub.add_option("--stop", options->Stop, "stop-loss price")->required();
        sub.add_option("--decimals", options->Decimals, "decimals of the prices")
            ->required()
            ->check(CLI::Range(1, 5));
        sub.add_flag("--json", options->Json, "print one JSON object");
        return [options] { return RunLots(*options); };
    });

} // namespace

} // namespace kestrova::cli
