// The service wrappers: one reference per wrapper part, conversions that check the service
// type, wrappers returned for related objects, frames, fields and tractors.
#include "wrappers_test_support.h"

#include "wrappers/MltConsumer.h"
#include "wrappers/MltField.h"
#include "wrappers/MltFilter.h"
#include "wrappers/MltFrame.h"
#include "wrappers/MltProducer.h"
#include "wrappers/MltProfile.h"
#include "wrappers/MltTractor.h"
#include "wrappers/MltTransition.h"

#include "mlt_factory.h"
#include "mlt_field.h"
#include "mlt_filter.h"
#include "mlt_frame.h"
#include "mlt_playlist.h"
#include "mlt_producer.h"
#include "mlt_profile.h"
#include "mlt_tractor.h"
#include "mlt_transition.h"

#include <functional>
#include <memory>

namespace {

using wrappers_test::WrapperTest;

class WrapperServiceTest : public WrapperTest
{
protected:
    void SetUp() override
    {
        WrapperTest::SetUp();
        profile_ = std::make_unique<Mlt::Profile>();
    }

    void TearDown() override
    {
        profile_.reset();
        WrapperTest::TearDown();
    }

    std::unique_ptr<Mlt::Profile> profile_;
};

// One kind of wrapper: how to make its engine object, wrap it and copy the wrapper, and how many
// parts of the wrapper store the object in a copy.
struct WrapperKind
{
    const char *name;
    std::function<void *(mlt_profile)> make; // the object; its bag is what we count
    std::function<std::unique_ptr<Mlt::Properties>(void *)> wrap;
    std::function<std::unique_ptr<Mlt::Properties>(Mlt::Properties &)> copy;
    int copy_parts;
};

template <typename Wrapper, typename Raw>
WrapperKind kindOf(const char *name, std::function<void *(mlt_profile)> make, int copy_parts)
{
    return {name, std::move(make),
            [](void *object) { return std::make_unique<Wrapper>(static_cast<Raw>(object)); },
            [](Mlt::Properties &wrapper) { return std::make_unique<Wrapper>(static_cast<Wrapper &>(wrapper)); },
            copy_parts};
}

std::vector<WrapperKind> wrapperKinds()
{
    auto factory = [](mlt_service_type kind, const char *id) {
        return [kind, id](mlt_profile profile) -> void * {
            switch (kind) {
            case mlt_service_filter_type:
                return mlt_factory_filter(profile, id, nullptr);
            case mlt_service_transition_type:
                return mlt_factory_transition(profile, id, nullptr);
            case mlt_service_consumer_type:
                return mlt_factory_consumer(profile, id, nullptr);
            default:
                return mlt_factory_producer(profile, id, nullptr);
            }
        };
    };
    return {
        kindOf<Mlt::Service, mlt_service>("Service", factory(mlt_service_producer_type, "wrap_producer"), 1),
        kindOf<Mlt::Producer, mlt_producer>("Producer", factory(mlt_service_producer_type, "wrap_producer"), 2),
        kindOf<Mlt::Filter, mlt_filter>("Filter", factory(mlt_service_filter_type, "wrap_filter"), 2),
        kindOf<Mlt::Transition, mlt_transition>("Transition", factory(mlt_service_transition_type, "wrap_transition"),
                                                2),
        kindOf<Mlt::Consumer, mlt_consumer>("Consumer", factory(mlt_service_consumer_type, "wrap_consumer"), 2),
        kindOf<Mlt::Tractor, mlt_tractor>("Tractor", [](mlt_profile) -> void * { return mlt_tractor_new(); },
                                          3),
        kindOf<Mlt::Frame, mlt_frame>("Frame", [](mlt_profile) -> void * { return mlt_frame_init(nullptr); },
                                      1),
    };
}

TEST_F(WrapperServiceTest, WrappingAddsOneReferenceCopiesOnePerPartAndDestructionReleasesThem)
{
    for (const WrapperKind &kind : wrapperKinds()) {
        SCOPED_TRACE(kind.name);
        void *object = kind.make(profile_->get_profile());
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(refs(object), 1);
        {
            auto wrapper = kind.wrap(object);
            EXPECT_TRUE(wrapper->is_valid());
            EXPECT_EQ(wrapper->get_properties(), static_cast<mlt_properties>(object));
            EXPECT_EQ(refs(object), 2);
            // Only the most derived part stores what it wraps.
            EXPECT_EQ(wrapper->Mlt::Properties::get_properties(), nullptr);
            {
                auto copy = kind.copy(*wrapper);
                EXPECT_EQ(copy->get_properties(), static_cast<mlt_properties>(object));
                EXPECT_EQ(refs(object), 2 + kind.copy_parts);
            }
            EXPECT_EQ(refs(object), 2);
        }
        EXPECT_EQ(refs(object), 1);
        mlt_properties_close(static_cast<mlt_properties>(object));
    }
}

TEST_F(WrapperServiceTest, WrappingNullHoldsNothing)
{
    EXPECT_FALSE(Mlt::Service(static_cast<mlt_service>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Service().is_valid());
    EXPECT_FALSE(Mlt::Producer().is_valid());
    EXPECT_FALSE(Mlt::Producer(static_cast<Mlt::Producer *>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Filter(static_cast<mlt_filter>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Transition(static_cast<mlt_transition>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Consumer(static_cast<mlt_consumer>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Tractor(static_cast<mlt_tractor>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Frame(static_cast<mlt_frame>(nullptr)).is_valid());
    EXPECT_FALSE(Mlt::Field(static_cast<mlt_field>(nullptr)).is_valid());
    Mlt::Profile noProfile(static_cast<mlt_profile>(nullptr));
    EXPECT_EQ(noProfile.get_profile(), nullptr);
    EXPECT_EQ(noProfile.width(), 0);
    noProfile.set_width(10); // ignored, not a crash
}

TEST_F(WrapperServiceTest, ProducerFromPointerAddsOneReferenceOnlyForAnObject)
{
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    ASSERT_TRUE(producer.is_valid());
    EXPECT_EQ(producer.ref_count(), 1);
    Mlt::Producer fromPointer(&producer);
    EXPECT_EQ(producer.ref_count(), 2);
    EXPECT_EQ(fromPointer.Mlt::Service::get_service(), nullptr);
}

TEST_F(WrapperServiceTest, ConversionsWrapOnlyServicesOfTheirType)
{
    Mlt::Filter filter(*profile_, "wrap_filter");
    Mlt::Transition transition(*profile_, "wrap_transition");
    Mlt::Consumer consumer(*profile_, "wrap_consumer");
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    Mlt::Tractor tractor;
    mlt_playlist playlist = mlt_playlist_init();
    Mlt::Service playlistService(mlt_playlist_service(playlist));
    mlt_playlist_close(playlist);

    Mlt::Service filterService(filter);
    Mlt::Service transitionService(transition);
    Mlt::Service consumerService(consumer);
    Mlt::Service producerService(producer);
    Mlt::Service tractorService(tractor);

    EXPECT_FALSE(Mlt::Producer(filterService).is_valid());
    EXPECT_TRUE(Mlt::Producer(producerService).is_valid());
    EXPECT_TRUE(Mlt::Producer(tractorService).is_valid());
    EXPECT_TRUE(Mlt::Producer(playlistService).is_valid());
    EXPECT_FALSE(Mlt::Producer(consumerService).is_valid());

    EXPECT_TRUE(Mlt::Filter(filterService).is_valid());
    EXPECT_FALSE(Mlt::Filter(transitionService).is_valid());
    EXPECT_TRUE(Mlt::Transition(transitionService).is_valid());
    EXPECT_FALSE(Mlt::Transition(filterService).is_valid());
    EXPECT_TRUE(Mlt::Consumer(consumerService).is_valid());
    EXPECT_FALSE(Mlt::Consumer(producerService).is_valid());
    EXPECT_TRUE(Mlt::Tractor(tractorService).is_valid());
    EXPECT_FALSE(Mlt::Tractor(producerService).is_valid());
    EXPECT_FALSE(Mlt::Tractor(playlistService).is_valid());

    // A converted wrapper holds its own reference: 1 owner + 1 service wrapper + 1 conversion.
    Mlt::Producer converted(producerService);
    EXPECT_EQ(producer.ref_count(), 3);
}

TEST_F(WrapperServiceTest, ReturnedWrappersHoldTheirOwnReference)
{
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    Mlt::Consumer consumer(*profile_, "wrap_consumer");
    ASSERT_EQ(consumer.connect(producer), 0);
    const int before = producer.ref_count();

    std::unique_ptr<Mlt::Service> input(consumer.producer());
    EXPECT_EQ(input->get_service(), producer.get_service());
    EXPECT_EQ(producer.ref_count(), before + 1);
    input.reset();
    EXPECT_EQ(producer.ref_count(), before);

    std::unique_ptr<Mlt::Service> none(producer.producer());
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->is_valid());

    std::unique_ptr<Mlt::Profile> profile(producer.profile());
    EXPECT_EQ(profile->get_profile(), producer.get_profile());
}

TEST_F(WrapperServiceTest, FilterLookupsGiveWrappersOrNull)
{
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    EXPECT_EQ(producer.filter(0), nullptr);
    Mlt::Filter filter(*profile_, "wrap_filter");
    ASSERT_EQ(producer.attach(filter), 0);
    EXPECT_EQ(producer.filter_count(), 1);
    const int attached = filter.ref_count();
    std::unique_ptr<Mlt::Filter> found(producer.filter(0));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->get_filter(), filter.get_filter());
    EXPECT_EQ(filter.ref_count(), attached + 1);
    EXPECT_EQ(producer.filter(1), nullptr);
    EXPECT_EQ(producer.detach(filter), 0);
    EXPECT_EQ(producer.filter_count(), 0);
}

TEST_F(WrapperServiceTest, GetFrameReturnsAWrapperOwningTheFrame)
{
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    std::unique_ptr<Mlt::Frame> frame(producer.get_frame(0));
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->is_valid());
    EXPECT_EQ(frame->ref_count(), 1);
}

TEST_F(WrapperServiceTest, GetImageDefaultsTheConsumerAspectRatioAndRecordsTheFormat)
{
    Mlt::Producer producer(*profile_, "wrap_producer", "clip");
    std::unique_ptr<Mlt::Frame> frame(producer.get_frame(0));
    EXPECT_EQ(frame->get("consumer_aspect_ratio"), nullptr);
    mlt_image_format format = mlt_image_rgb24a;
    int width = 64;
    int height = 36;
    uint8_t *image = frame->get_image(format, width, height, 1);
    EXPECT_NE(image, nullptr);
    EXPECT_DOUBLE_EQ(frame->get_double("consumer_aspect_ratio"), 1.0);
    EXPECT_EQ(frame->get_int("format"), static_cast<int>(format));
    EXPECT_EQ(frame->get_int("writable"), 1);

    // A ratio already set stays.
    std::unique_ptr<Mlt::Frame> second(producer.get_frame(0));
    second->set("consumer_aspect_ratio", 2.0);
    second->fetch_image(mlt_image_rgb24a, 64, 36, 0);
    EXPECT_DOUBLE_EQ(second->get_double("consumer_aspect_ratio"), 2.0);
}

TEST_F(WrapperServiceTest, FilterConfigParametersSkipEmptyKeys)
{
    Mlt::Filter filter(*profile_, "wrap_filter");
    EXPECT_TRUE(filter.get_config_parameters().empty());
    EXPECT_TRUE(filter.get_extra_info().empty());

    filter.set("_param_keys", "a,,b");
    filter.set("_param_title.a", "Amount");
    filter.set("_param_description.a", "How much");
    filter.set("_param_type.a", "double");
    filter.set("_param_widgettype.a", "slider");
    filter.set("_param_mininum.a", -1.0);
    filter.set("_param_maxnum.a", 2.0);
    filter.set("_param_default.a", 0.5);
    const auto parameters = filter.get_config_parameters();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0].key, "a");
    EXPECT_EQ(parameters[0].title, "Amount");
    EXPECT_EQ(parameters[0].description, "How much");
    EXPECT_EQ(parameters[0].type, "double");
    EXPECT_EQ(parameters[0].widget_type, "slider");
    EXPECT_DOUBLE_EQ(parameters[0].minimum, -1.0);
    EXPECT_DOUBLE_EQ(parameters[0].maximum, 2.0);
    EXPECT_DOUBLE_EQ(parameters[0].default_value, 0.5);
    EXPECT_EQ(parameters[1].key, "b");
    EXPECT_EQ(parameters[1].title, "");
    EXPECT_DOUBLE_EQ(parameters[1].maximum, 0.0);

    filter.set("_extra_keys", "mode,");
    filter.set("_extra_type.mode", "int");
    filter.set("_extra_default.mode", 3);
    const auto extras = filter.get_extra_info();
    ASSERT_EQ(extras.size(), 1u);
    EXPECT_EQ(extras[0].key, "mode");
    EXPECT_EQ(extras[0].type, "int");
    EXPECT_EQ(extras[0].default_value, 3);
}

TEST_F(WrapperServiceTest, TractorTracksAndPlanting)
{
    Mlt::Tractor tractor(*profile_);
    ASSERT_TRUE(tractor.is_valid());
    EXPECT_STREQ(tractor.get("mlt_service"), "tractor");
    EXPECT_STREQ(tractor.get("mlt_type"), "producer");
    EXPECT_EQ(tractor.get_profile(), profile_->get_profile());

    Mlt::Producer clip(*profile_, "wrap_producer", "clip");
    ASSERT_EQ(tractor.set_track(clip, 0), 0);
    EXPECT_EQ(tractor.count(), 1);
    std::unique_ptr<Mlt::Producer> track(tractor.track(0));
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->get_producer(), clip.get_producer());
    EXPECT_EQ(tractor.track(1), nullptr);

    mlt_field field = mlt_tractor_field(tractor.get_tractor());
    const mlt_service top = mlt_field_get_service(field);
    EXPECT_EQ(tractor.plant_transition(static_cast<Mlt::Transition *>(nullptr), 0, 1), -1);
    Mlt::Filter invalid(static_cast<mlt_filter>(nullptr));
    EXPECT_EQ(tractor.plant_filter(&invalid, 0), -1);
    EXPECT_EQ(mlt_field_get_service(field), top);

    Mlt::Filter filter(*profile_, "wrap_filter");
    EXPECT_EQ(tractor.plant_filter(&filter, 0), 0);
    EXPECT_EQ(mlt_field_get_service(field), filter.get_service());
}

TEST_F(WrapperServiceTest, TractorFromIdWrapsATractorOrPutsTheProducerOnTrackZero)
{
    Mlt::Tractor wrapped(*profile_, "wrap_tractor", "x");
    ASSERT_TRUE(wrapped.is_valid());
    EXPECT_STREQ(wrapped.get("test.argument"), "x");
    // The temporary producer wrapper is gone: this wrapper holds the only reference.
    EXPECT_EQ(wrapped.ref_count(), 1);

    Mlt::Tractor carrying(*profile_, "wrap_producer", "clip");
    ASSERT_TRUE(carrying.is_valid());
    EXPECT_EQ(carrying.count(), 1);
    std::unique_ptr<Mlt::Producer> track(carrying.track(0));
    ASSERT_NE(track, nullptr);
    EXPECT_STREQ(track->get("resource"), "clip");
    // The temporary producer wrapper let go: the producer carries what the tractor holds on a
    // track, plus the track wrapper just made.
    Mlt::Tractor manual;
    {
        Mlt::Producer clip(*profile_, "wrap_producer", "clip");
        manual.set_track(clip, 0);
    }
    EXPECT_EQ(track->ref_count(), refs(mlt_tractor_get_track(manual.get_tractor(), 0)) + 1);
    EXPECT_EQ(carrying.get("mlt_service"), std::string("tractor"));

    Mlt::Tractor nothing(*profile_, "no_such_producer", "clip");
    EXPECT_FALSE(nothing.is_valid());
}

TEST_F(WrapperServiceTest, FieldWrapperKeepsItsTractorAlive)
{
    auto *tractor = new Mlt::Tractor();
    EXPECT_EQ(tractor->ref_count(), 1);
    std::unique_ptr<Mlt::Field> field(tractor->field());
    ASSERT_TRUE(field->is_valid());
    EXPECT_EQ(field->get_service(), tractor->get_service());
    EXPECT_EQ(tractor->ref_count(), 2);
    delete tractor;

    // The field still works on the tractor it keeps.
    Mlt::Filter filter(*profile_, "wrap_filter");
    EXPECT_EQ(field->plant_filter(filter, 0), 0);
    EXPECT_EQ(mlt_field_get_service(field->get_field()), filter.get_service());
    EXPECT_EQ(field->disconnect_service(filter), 0);
    field.reset(); // releases the tractor, which frees the field
}

TEST_F(WrapperServiceTest, ProfileWrapperReferences)
{
    mlt_profile raw = mlt_profile_init(nullptr);
    {
        Mlt::Profile wrapper(raw);
        EXPECT_EQ(refs(raw), 2);
        Mlt::Profile copy(wrapper);
        EXPECT_EQ(refs(raw), 3);
        copy.set_width(640);
        copy.set_sample_aspect(4, 3);
        EXPECT_EQ(wrapper.width(), 640);
        EXPECT_EQ(wrapper.sample_aspect_num(), 4);
        wrapper.set_pano_video_recommend_decode_size(2048);
        EXPECT_EQ(copy.pano_video_recommend_decode_size(), 2048);
    }
    EXPECT_EQ(refs(raw), 1);
    mlt_profile_close(raw);

    std::unique_ptr<Mlt::Properties> list(Mlt::Profile::list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ref_count(), 1);
}

} // namespace
